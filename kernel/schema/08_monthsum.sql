-- Month summaries of the document headers for the business statistics of long periods.
-- statstamp: change marks per month of document date, kept like searchstamp: a transaction
-- that adds, removes or changes a header's date, type or money leaves one row (the month, its
-- own number) for the old and the new month, so a month's count and sum of numbers change
-- exactly when such a change commits. statmonth holds a closed month's sums per document
-- type and statmonthsig the count and sum of the month's marks they were made from; a
-- summary whose marks have moved is made again from the headers.
CREATE TABLE statstamp (
  period         VARCHAR(7) NOT NULL,
  txid           BIGINT NOT NULL,
  CONSTRAINT pk_statstamp PRIMARY KEY (period, txid)
);

CREATE TABLE statmonth (
  period         VARCHAR(7) NOT NULL,
  transtype      VARCHAR(50) NOT NULL,
  transmoney     NUMERIC(18,4) DEFAULT 0 NOT NULL,
  paidmoney      NUMERIC(18,4) DEFAULT 0 NOT NULL,
  offersmoney    NUMERIC(18,4) DEFAULT 0 NOT NULL,
  costmoney      NUMERIC(18,4) DEFAULT 0 NOT NULL,
  CONSTRAINT pk_statmonth PRIMARY KEY (period, transtype)
);

CREATE TABLE statmonthsig (
  period         VARCHAR(7) NOT NULL,
  stampcount     INTEGER NOT NULL,
  stampsum       BIGINT NOT NULL,
  CONSTRAINT pk_statmonthsig PRIMARY KEY (period)
);

CREATE TRIGGER transinfo_statstamp FOR transinfo AFTER INSERT OR UPDATE OR DELETE POSITION 20 AS BEGIN IF (NOT INSERTING AND (DELETING OR new.transdate IS DISTINCT FROM old.transdate OR new.transtype IS DISTINCT FROM old.transtype OR new.transmoney IS DISTINCT FROM old.transmoney OR new.paidmoney IS DISTINCT FROM old.paidmoney OR new.offersmoney IS DISTINCT FROM old.offersmoney OR new.costmoney IS DISTINCT FROM old.costmoney)) THEN UPDATE OR INSERT INTO statstamp (period, txid) VALUES (COALESCE(LEFT(old.transdate, 7), ''), CURRENT_TRANSACTION) MATCHING (period, txid); IF (INSERTING OR (NOT DELETING AND (new.transdate IS DISTINCT FROM old.transdate OR new.transtype IS DISTINCT FROM old.transtype OR new.transmoney IS DISTINCT FROM old.transmoney OR new.paidmoney IS DISTINCT FROM old.paidmoney OR new.offersmoney IS DISTINCT FROM old.offersmoney OR new.costmoney IS DISTINCT FROM old.costmoney))) THEN UPDATE OR INSERT INTO statstamp (period, txid) VALUES (COALESCE(LEFT(new.transdate, 7), ''), CURRENT_TRANSACTION) MATCHING (period, txid); END;
