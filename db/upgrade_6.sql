/* The settings of each workstation that shares the database: the printers,
   the label layout, the import folder and its automatic printing, the proxy
   and the last specimen id handed out (ConfigKeys.h lists them). A row of
   WORKSTATION_CONFIG holds one such key of one workstation, by the
   workstation number of its program folder; CONFIG keeps the account's and
   the laboratory's keys, which every workstation shares. A workstation
   takes the values CONFIG held for these keys as its own the first time it
   starts on this database and is then entered in WORKSTATIONS, so it does
   so once. The step runs as one transaction and creates what is missing. */
SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS
                  WHERE RDB$RELATION_NAME = 'WORKSTATION_CONFIG')) THEN
    EXECUTE STATEMENT 'CREATE TABLE WORKSTATION_CONFIG (
      WORKSTATION VARCHAR(20) NOT NULL,
      VNAME VARCHAR(80) NOT NULL,
      VVALUE VARCHAR(2000),
      VARINI BLOB SUB_TYPE 1 SEGMENT SIZE 80,
      CONSTRAINT PK_WORKSTATION_CONFIG PRIMARY KEY (WORKSTATION, VNAME))';
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'WORKSTATIONS')) THEN
    EXECUTE STATEMENT 'CREATE TABLE WORKSTATIONS (
      WORKSTATION VARCHAR(20) NOT NULL PRIMARY KEY,
      SETTINGS_TAKEN TIMESTAMP)';
END^

SET TERM ; ^
