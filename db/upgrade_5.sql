/* The label and export procedures as they now are, for databases of every
   age: a barcode group too long for one row continues in the next, and
   values longer than the export's outputs are cut to fit. Databases that ran
   the earlier steps before these procedures changed get them here. The
   step runs as one transaction; the comment on GET_BARCODES, written last,
   marks it as done. */
SET TERM ^ ;

/* A group whose descriptions or department ids do not fit the 400
   characters of one row continues in another row of the same department
   code and storage temperature, so every procedure of the patient is on a
   label and none is dropped or cut. */
ALTER PROCEDURE GET_BARCODES (PAT_IDX_IN INTEGER)
RETURNS (PVT_CODE VARCHAR(4), COUNTER INTEGER, PROCS VARCHAR(400), DEPTNAME VARCHAR(400),
  STEMP VARCHAR(10))
AS
DECLARE VARIABLE DESCR VARCHAR(50);
DECLARE VARIABLE DEPT VARCHAR(50);
DECLARE VARIABLE ITEM VARCHAR(53);
BEGIN
  FOR SELECT DISTINCT PVT_CODE, STEMP FROM V_DAILY WHERE PAT_IDX = :PAT_IDX_IN
      INTO :PVT_CODE, :STEMP DO
  BEGIN
    COUNTER = 0;
    PROCS = '';
    DEPTNAME = '';
    FOR SELECT DESCRIPTION, DEPTID2 FROM V_DAILY
        WHERE PAT_IDX = :PAT_IDX_IN
          AND PVT_CODE IS NOT DISTINCT FROM :PVT_CODE
          AND STEMP IS NOT DISTINCT FROM :STEMP
        INTO :DESCR, :DEPT DO
    BEGIN
      ITEM = '"' || COALESCE(DESCR, '') || '",';
      DEPT = COALESCE(DEPT, '') || ',';
      IF (COUNTER > 0 AND (CHAR_LENGTH(PROCS) + CHAR_LENGTH(ITEM) > 400
          OR CHAR_LENGTH(DEPTNAME) + CHAR_LENGTH(DEPT) > 400)) THEN
      BEGIN
        SUSPEND;
        COUNTER = 0;
        PROCS = '';
        DEPTNAME = '';
      END
      COUNTER = COUNTER + 1;
      PROCS = PROCS || ITEM;
      DEPTNAME = DEPTNAME || DEPT;
    END
    SUSPEND;
  END
END^

/* Values longer than their output (a long last and first name, a long
   phone number, a two-letter sex from an import) are cut to fit, so that
   one such patient never stops the whole list from being exported. */

ALTER PROCEDURE PAT_EXPORT (WEBACCOUNT VARCHAR(10))
RETURNS (LABID INTEGER, PATNAME VARCHAR(40), BDATE DATE, AGE INTEGER, AGEU VARCHAR(2),
  SEX VARCHAR(1), ACCOUNT INTEGER, WDATE DATE, PHYSICIAN VARCHAR(20), EXLABID VARCHAR(30),
  LOCATION VARCHAR(20), ROOM VARCHAR(10), SS VARCHAR(11), NOTES BLOB SUB_TYPE 0,
  PARAMS BLOB SUB_TYPE 0, PROCS VARCHAR(400), INSID VARCHAR(25), MEMBERID VARCHAR(25),
  PAYERID VARCHAR(25), XLIST BLOB SUB_TYPE 1, RLABID VARCHAR(15), HL7ZE BLOB SUB_TYPE 1)
AS
DECLARE VARIABLE CODE VARCHAR(10);
DECLARE VARIABLE PIDX INTEGER;
DECLARE VARIABLE LASTNAME VARCHAR(25);
DECLARE VARIABLE FIRSTNAME VARCHAR(15);
BEGIN
  FOR SELECT LABID, PLAST, PNAME, BDATE, AGE, AGEU, LEFT(SEX, 1), PHYSICIAN, EXLABID, LOCATION,
        ROOM, LEFT(SS, 11), NOTES, PARAMS, INSID, MEMBERID, PAYERID, XLIST, RLABID, HL7ZE,
        PAT_IDX
      FROM PATFILE ORDER BY LABID
      INTO :LABID, :LASTNAME, :FIRSTNAME, :BDATE, :AGE, :AGEU, :SEX, :PHYSICIAN, :EXLABID,
        :LOCATION, :ROOM, :SS, :NOTES, :PARAMS, :INSID, :MEMBERID, :PAYERID, :XLIST, :RLABID,
        :HL7ZE, :PIDX DO
  BEGIN
    PATNAME = LEFT(COALESCE(LASTNAME, '') || ', ' || COALESCE(FIRSTNAME, ''), 40);
    PROCS = '';
    FOR SELECT GENERICCODE FROM PATFILEDAILY WHERE PAT_IDX = :PIDX ORDER BY IDX INTO :CODE DO
      PROCS = PROCS || COALESCE(CODE, '') || '|';
    WDATE = CURRENT_DATE;
    ACCOUNT = CAST(NULLIF(TRIM(WEBACCOUNT), '') AS INTEGER);
    IF (PROCS <> '' AND PATNAME <> ', ') THEN
      SUSPEND;
  END
END^

SET TERM ; ^

COMMENT ON PROCEDURE GET_BARCODES IS 'groups continue across rows';
