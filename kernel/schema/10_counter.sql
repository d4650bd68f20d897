-- Change marks for the counters' outboxes, beside the search's (searchstamp kinds 1 and 2, which
-- only see searched columns): kind 3 for any change of goods, units and categories a counter
-- sells by (prices, discounts, the lowest price...), kind 4 for the member columns that price a
-- sale. A purchase's new cost or purchase price, a sale's last-sale date, points and balance
-- leave none, so the counters do not compare their snapshot after every document.
CREATE TRIGGER goodsinfo_counterstamp FOR goodsinfo AFTER INSERT OR UPDATE OR DELETE POSITION 11 AS
BEGIN IF (INSERTING OR DELETING OR (new.costprice IS NOT DISTINCT FROM old.costprice AND new.lastsale IS NOT DISTINCT FROM old.lastsale)) THEN UPDATE OR INSERT INTO searchstamp (kind, txid) VALUES (3, CURRENT_TRANSACTION) MATCHING (kind, txid); END;

CREATE TRIGGER goodsunitdetail_counterstamp FOR goodsunitdetail AFTER INSERT OR UPDATE OR DELETE POSITION 11 AS
BEGIN IF (INSERTING OR DELETING OR new.inprice IS NOT DISTINCT FROM old.inprice) THEN UPDATE OR INSERT INTO searchstamp (kind, txid) VALUES (3, CURRENT_TRANSACTION) MATCHING (kind, txid); END;

CREATE TRIGGER goodscategory_counterstamp FOR goodscategory AFTER INSERT OR UPDATE OR DELETE POSITION 11 AS
BEGIN UPDATE OR INSERT INTO searchstamp (kind, txid) VALUES (3, CURRENT_TRANSACTION) MATCHING (kind, txid); END;

CREATE TRIGGER memberinfo_counterstamp FOR memberinfo AFTER INSERT OR UPDATE OR DELETE POSITION 11 AS
BEGIN IF (INSERTING OR DELETING OR new.memlevelid IS DISTINCT FROM old.memlevelid OR new.useprice IS DISTINCT FROM old.useprice OR new.memrebate IS DISTINCT FROM old.memrebate OR new.birthday IS DISTINCT FROM old.birthday OR new.birthdaytype IS DISTINCT FROM old.birthdaytype OR new.isdef IS DISTINCT FROM old.isdef) THEN UPDATE OR INSERT INTO searchstamp (kind, txid) VALUES (4, CURRENT_TRANSACTION) MATCHING (kind, txid); END;
