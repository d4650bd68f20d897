-- Which schema the file was made or last brought up to: a digest of the schema's statements
-- (SchemaDigest), written when the file is made and at each start. It is a row, so a backup
-- keeps it even when its end is cut off: a restore tells a backup of an earlier version, which
-- is brought up to date, from a damaged backup of this one, which is refused.
CREATE TABLE schemainfo (
  id             SMALLINT NOT NULL,
  digest         VARCHAR(64),
  CONSTRAINT pk_schemainfo PRIMARY KEY (id)
);
