/* Every workstation on one database sees the same patient list: a
   transaction that stores, changes or removes a patient or one of its
   procedure lines posts the event PATIENT_LIST_CHANGED when it commits, and
   the lists open on every workstation read themselves again. The step runs
   as one transaction; the trigger on PATFILEDAILY, made last, marks it as
   done. */
SET TERM ^ ;

CREATE TRIGGER PATFILE_LIST_CHANGED FOR PATFILE
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 100
AS
BEGIN
  POST_EVENT 'PATIENT_LIST_CHANGED';
END^

CREATE TRIGGER PATFILEDAILY_LIST_CHANGED FOR PATFILEDAILY
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 100
AS
BEGIN
  POST_EVENT 'PATIENT_LIST_CHANGED';
END^

SET TERM ; ^
