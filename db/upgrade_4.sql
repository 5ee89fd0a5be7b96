/* The order import's record of the files it has decided on. A row names
   one order file (its full name, and a SHA-256 key of its name and its
   bytes), the archive copy it gets, and the patient it became (no LABID when
   it was not imported). The row is written in the same transaction as the
   patient, so a run that stops after the patient is stored but before the
   file has left the import folder is finished by the next run: that run
   finds the row, archives and removes the file, and does not import it a
   second time. A row is kept for a week after its decision, whatever
   happens to the import folder, so that the same bytes dropped again are
   recognised and not imported twice. The step runs as one transaction and creates the table only when
   it is missing. */
SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'IMPORTED_FILES')) THEN
    EXECUTE STATEMENT 'CREATE TABLE IMPORTED_FILES (
      FILE_KEY CHAR(64) CHARACTER SET ASCII NOT NULL PRIMARY KEY,
      FILE_NAME VARCHAR(4000) NOT NULL,
      ARCHIVE_NAME VARCHAR(1000) NOT NULL,
      LABID INTEGER,
      DECIDED_AT TIMESTAMP)';
END^

SET TERM ; ^
