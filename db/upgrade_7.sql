/* What the workstations of one order list share about its sends. SEND_LOCK
   stays empty: a send inserts its row 1 and never commits it, from before
   the list is read until the list is cleared, so that two
   workstations never send the same list at once. SENT_ORDERS records every
   order id posted to the laboratory and when its confirmed list was cleared,
   with the copy of that list (the lines of Last.xml) that the final order
   list prints from, so that any workstation can finish a send another one
   left between posting and clearing, and print the final list of any order.
   SENT_PATIENTS names the order each cleared patient was sent with. The step
   runs as one transaction and creates only what is missing. */
SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'SENT_ORDERS')) THEN
    EXECUTE STATEMENT 'CREATE TABLE SENT_ORDERS (
      ORDER_ID VARCHAR(15) NOT NULL PRIMARY KEY,
      WORKSTATION VARCHAR(20),
      POSTED_AT TIMESTAMP,
      CLEARED_AT TIMESTAMP,
      CONFIRMATION_ID BIGINT,
      SENT_LIST BLOB SUB_TYPE 0)';
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'SENT_PATIENTS')) THEN
    EXECUTE STATEMENT 'CREATE TABLE SENT_PATIENTS (
      LABID INTEGER NOT NULL PRIMARY KEY,
      RLABID VARCHAR(15),
      ORDER_ID VARCHAR(15) NOT NULL)';
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'SEND_LOCK')) THEN
    EXECUTE STATEMENT 'CREATE TABLE SEND_LOCK (
      ID INTEGER NOT NULL PRIMARY KEY,
      HOLDER VARCHAR(20))';
END^

SET TERM ; ^
