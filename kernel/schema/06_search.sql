-- Change marks for the in-memory search of goods and members. A transaction that changes a
-- searched column leaves one row with its own number (kind 1: goods, units and categories;
-- kind 2: members), in the same transaction as the change. Rows are only added, so the count
-- and the sum of numbers of a kind change exactly when such a change commits; a search reads
-- them before it answers and reads the rows again when they moved. Each transaction writes
-- only its own row, so two workstations changing goods at once never wait on each other here.
CREATE TABLE searchstamp (
  kind           SMALLINT NOT NULL,
  txid           BIGINT NOT NULL,
  CONSTRAINT pk_searchstamp PRIMARY KEY (kind, txid)
);

CREATE TRIGGER goodsinfo_searchstamp FOR goodsinfo AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN IF (INSERTING OR DELETING OR new.goodsid IS DISTINCT FROM old.goodsid OR new.goodsname IS DISTINCT FROM old.goodsname OR new.simplecode IS DISTINCT FROM old.simplecode OR new.categoryid IS DISTINCT FROM old.categoryid OR new.isstop IS DISTINCT FROM old.isstop OR new.isstorage IS DISTINCT FROM old.isstorage) THEN UPDATE OR INSERT INTO searchstamp (kind, txid) VALUES (1, CURRENT_TRANSACTION) MATCHING (kind, txid); END;

CREATE TRIGGER goodsunitdetail_searchstamp FOR goodsunitdetail AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN IF (INSERTING OR DELETING OR new.ID IS DISTINCT FROM old.ID OR new.goodsid IS DISTINCT FROM old.goodsid OR new.barcode IS DISTINCT FROM old.barcode OR new.isbase IS DISTINCT FROM old.isbase OR new.guincode IS DISTINCT FROM old.guincode) THEN UPDATE OR INSERT INTO searchstamp (kind, txid) VALUES (1, CURRENT_TRANSACTION) MATCHING (kind, txid); END;

CREATE TRIGGER goodscategory_searchstamp FOR goodscategory AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN IF (INSERTING OR DELETING OR new.categoryid IS DISTINCT FROM old.categoryid) THEN UPDATE OR INSERT INTO searchstamp (kind, txid) VALUES (1, CURRENT_TRANSACTION) MATCHING (kind, txid); END;

CREATE TRIGGER memberinfo_searchstamp FOR memberinfo AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN IF (INSERTING OR DELETING OR new.memid IS DISTINCT FROM old.memid OR new.memname IS DISTINCT FROM old.memname OR new.simplecode IS DISTINCT FROM old.simplecode OR new.tel IS DISTINCT FROM old.tel OR new.cardid IS DISTINCT FROM old.cardid OR new.mcategoryid IS DISTINCT FROM old.mcategoryid OR new.state IS DISTINCT FROM old.state) THEN UPDATE OR INSERT INTO searchstamp (kind, txid) VALUES (2, CURRENT_TRANSACTION) MATCHING (kind, txid); END;
