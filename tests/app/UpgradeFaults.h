#pragma once

#include "platform/db/Database.h"

// A fault inside an upgrade step, made by the database itself: a DDL
// trigger refuses one kind of change (ALTER PROCEDURE, CREATE TABLE) of one
// object until it is dropped with allowRefusedChanges().
inline void refuseChanging(Database& db, const QString& ddlEvent, const QString& object)
{
    db.execute(QStringLiteral("CREATE EXCEPTION E_REFUSED 'this change is refused'"));
    db.execute(QStringLiteral("CREATE TRIGGER T_REFUSE_CHANGE BEFORE %1 AS BEGIN "
                              "IF (RDB$GET_CONTEXT('DDL_TRIGGER', 'OBJECT_NAME') = '%2') THEN "
                              "EXCEPTION E_REFUSED; END")
                   .arg(ddlEvent, object));
}

inline void allowRefusedChanges(Database& db)
{
    db.execute(QStringLiteral("DROP TRIGGER T_REFUSE_CHANGE"));
    db.execute(QStringLiteral("DROP EXCEPTION E_REFUSED"));
}

inline void refuseAlteringProcedure(Database& db, const QString& procedure)
{
    refuseChanging(db, QStringLiteral("ALTER PROCEDURE"), procedure);
}
