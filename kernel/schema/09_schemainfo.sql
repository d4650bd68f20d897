-- Which schema the file was made or last brought up to: a digest of the schema's statements
-- (SchemaDigest), written when the file is made and at each start. It is a row, so a backup
-- keeps it even when its end is cut off: a restore tells a backup of an earlier version, which
-- is brought up to date, from a damaged backup of this one, which is refused.
--
-- commands: the command codes, comma-separated, the administrator was given when the file was
-- made or last brought up to date. A later version grants the administrator the codes it adds
-- to the catalogue, once, and never gives back a right taken from them on purpose.
CREATE TABLE schemainfo (
  id             SMALLINT NOT NULL,
  digest         VARCHAR(64),
  commands       VARCHAR(4000),
  CONSTRAINT pk_schemainfo PRIMARY KEY (id)
);
