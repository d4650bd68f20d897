-- Change marks for the counters' outboxes, beside the search's (searchstamp kinds 1 and 2, which
-- only see searched columns): kind 3 for any change of goods, units and categories a counter
-- sells by (prices, discounts, the lowest price...), kind 4 for the member columns that price a
-- sale. A purchase's new cost or purchase price, a sale's last-sale date, points and balance
-- and the goods' kept stock figures leave none, so the counters do not compare their snapshot
-- after every document: the goods' trigger names every other column of goodsinfo, and a
-- column added to goodsinfo is added to it.
CREATE TRIGGER goodsinfo_counterstamp FOR goodsinfo AFTER INSERT OR UPDATE OR DELETE POSITION 11 AS
BEGIN IF (INSERTING OR DELETING OR new.goodsid IS DISTINCT FROM old.goodsid OR new.goodsname IS DISTINCT FROM old.goodsname OR new.simplecode IS DISTINCT FROM old.simplecode OR new.categoryid IS DISTINCT FROM old.categoryid OR new.integral IS DISTINCT FROM old.integral OR new.mincount IS DISTINCT FROM old.mincount OR new.isstop IS DISTINCT FROM old.isstop OR new.norebate IS DISTINCT FROM old.norebate OR new.nomprice IS DISTINCT FROM old.nomprice OR new.isstorage IS DISTINCT FROM old.isstorage OR new.remark IS DISTINCT FROM old.remark OR new.placeoforigin IS DISTINCT FROM old.placeoforigin OR new.supplierid IS DISTINCT FROM old.supplierid OR new.suptc IS DISTINCT FROM old.suptc OR new.tctype IS DISTINCT FROM old.tctype OR new.TiCheng IS DISTINCT FROM old.TiCheng OR new.issplit IS DISTINCT FROM old.issplit OR new.ishandsel IS DISTINCT FROM old.ishandsel OR new.ischange IS DISTINCT FROM old.ischange OR new.ichange IS DISTINCT FROM old.ichange) THEN UPDATE OR INSERT INTO searchstamp (kind, txid) VALUES (3, CURRENT_TRANSACTION) MATCHING (kind, txid); END;

CREATE TRIGGER goodsunitdetail_counterstamp FOR goodsunitdetail AFTER INSERT OR UPDATE OR DELETE POSITION 11 AS
BEGIN IF (INSERTING OR DELETING OR new.inprice IS NOT DISTINCT FROM old.inprice) THEN UPDATE OR INSERT INTO searchstamp (kind, txid) VALUES (3, CURRENT_TRANSACTION) MATCHING (kind, txid); END;

CREATE TRIGGER goodscategory_counterstamp FOR goodscategory AFTER INSERT OR UPDATE OR DELETE POSITION 11 AS
BEGIN UPDATE OR INSERT INTO searchstamp (kind, txid) VALUES (3, CURRENT_TRANSACTION) MATCHING (kind, txid); END;

CREATE TRIGGER memberinfo_counterstamp FOR memberinfo AFTER INSERT OR UPDATE OR DELETE POSITION 11 AS
BEGIN IF (INSERTING OR DELETING OR new.memlevelid IS DISTINCT FROM old.memlevelid OR new.useprice IS DISTINCT FROM old.useprice OR new.memrebate IS DISTINCT FROM old.memrebate OR new.birthday IS DISTINCT FROM old.birthday OR new.birthdaytype IS DISTINCT FROM old.birthdaytype OR new.isdef IS DISTINCT FROM old.isdef) THEN UPDATE OR INSERT INTO searchstamp (kind, txid) VALUES (4, CURRENT_TRANSACTION) MATCHING (kind, txid); END;
