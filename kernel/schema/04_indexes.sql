-- Indexes for the joins, look-ups and date filters the forms and reports run.
-- Keys and unique constraints already carry their own indexes.
--
-- Date texts are filtered by their day prefix, left(x,10), and the statistics
-- group by the month prefix, left(x,7); the expression indexes match those
-- expressions exactly so the optimizer can use them. Plain indexes on the
-- full date-time texts serve the shift report, which compares whole values.

-- Document headers
CREATE INDEX idx_transinfo_transtype ON transinfo (transtype);
CREATE INDEX idx_transinfo_csid ON transinfo (csid);
CREATE INDEX idx_transinfo_staffid ON transinfo (staffid);
CREATE INDEX idx_transinfo_storageid ON transinfo (storageid);
CREATE INDEX idx_transinfo_operid ON transinfo (operid);
CREATE INDEX idx_transinfo_transdate ON transinfo (transdate);
CREATE INDEX idx_transinfo_day ON transinfo COMPUTED BY (left(transdate,10));
CREATE INDEX idx_transinfo_month ON transinfo COMPUTED BY (left(transdate,7));
-- The document query lists newest first, a page at a time: walking this index reads just
-- the page instead of sorting every document of the period for each one.
CREATE DESCENDING INDEX idx_transinfo_newest ON transinfo (transdate, transcode);

-- Document lines
CREATE INDEX idx_transdetail_transcode ON transdetail (transcode);
CREATE INDEX idx_transdetail_goodsid ON transdetail (goodsid);

-- Money lines
CREATE INDEX idx_transmoneylist_transcode ON TransMoneyList (transcode);
CREATE INDEX idx_transmoneylist_paycode ON TransMoneyList (paycode);
CREATE INDEX idx_transmoneylist_checkoutid ON TransMoneyList (checkoutID);
CREATE INDEX idx_transmoneylist_day ON TransMoneyList COMPUTED BY (left(eventdate,10));

-- Settlements, shifts, event log
CREATE INDEX idx_paymenttransinfo_csid ON paymenttransinfo (csid);
CREATE INDEX idx_paymenttransinfo_day ON paymenttransinfo COMPUTED BY (left(paydate,10));
CREATE INDEX idx_opershiftlog_day ON opershiftlog COMPUTED BY (left(shifttime,10));
CREATE INDEX idx_syslog_day ON syslog COMPUTED BY (left(eventdate,10));

-- Goods
CREATE INDEX idx_goodsinfo_categoryid ON goodsinfo (categoryid);
CREATE INDEX idx_goodsinfo_simplecode ON goodsinfo (simplecode);
CREATE INDEX idx_goodsinfo_lastsale_day ON goodsinfo COMPUTED BY (left(lastsale,10));
-- The unsold goods list oldest sale first, a page at a time, walking this index.
CREATE INDEX idx_goodsinfo_lastsale ON goodsinfo (lastsale, goodsid);
CREATE INDEX idx_goodsunitdetail_goodsid ON goodsunitdetail (goodsid);
CREATE INDEX idx_goodsunitdetail_barcode ON goodsunitdetail (BarCode);
CREATE INDEX idx_goodscategory_parentid ON goodscategory (parentid);
CREATE INDEX idx_goodsstorageinfo_goodsid ON GoodsStorageInfo (goodsid);
CREATE INDEX idx_goodsstorageinfo_belowfloor ON GoodsStorageInfo (belowfloor, storageid);

-- Members
CREATE INDEX idx_memberinfo_tel ON memberinfo (tel);
CREATE INDEX idx_memberinfo_memlevelid ON memberinfo (MemLevelID);
CREATE INDEX idx_memberinfo_mcategoryid ON memberinfo (mcategoryid);
CREATE INDEX idx_memcategory_parentid ON memcategory (parentid);
CREATE INDEX idx_fillmoneylog_memid ON fillmoneylog (MemID);
CREATE INDEX idx_fillmoneylog_filldate ON fillmoneylog (filldate);
CREATE INDEX idx_fillmoneylog_day ON fillmoneylog COMPUTED BY (left(filldate,10));
CREATE INDEX idx_fillmoneylog_month ON fillmoneylog COMPUTED BY (left(filldate,7));
CREATE INDEX idx_mintegral_memid ON mintegralchangelog (memid);
CREATE INDEX idx_mintegral_mctranscode ON mintegralchangelog (mctranscode);
CREATE INDEX idx_mintegral_day ON mintegralchangelog COMPUTED BY (left(mcdate,10));
CREATE INDEX idx_tmptranslist_memid ON tmptranslist (memid);

-- Promotions
CREATE INDEX idx_promotionsinfo_transtype ON promotionsinfo (transtype);

-- A scale barcode names one goods unit; units without a scale code keep null.
CREATE UNIQUE INDEX uq_goodsunitdetail_scalecode ON goodsunitdetail (scalecode);
