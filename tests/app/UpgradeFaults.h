#pragma once

#include "platform/db/Database.h"

// A fault inside an upgrade step, made by the database itself: a DDL
// trigger refuses every change of one stored procedure until it is dropped
// with allowAlteringProcedure().
inline void refuseAlteringProcedure(Database& db, const QString& procedure)
{
    db.execute(QStringLiteral("CREATE EXCEPTION E_REFUSED 'changing this procedure is refused'"));
    db.execute(QStringLiteral("CREATE TRIGGER T_REFUSE_ALTER BEFORE ALTER PROCEDURE AS BEGIN "
                              "IF (RDB$GET_CONTEXT('DDL_TRIGGER', 'OBJECT_NAME') = '%1') THEN "
                              "EXCEPTION E_REFUSED; END")
                   .arg(procedure));
}

inline void allowAlteringProcedure(Database& db)
{
    db.execute(QStringLiteral("DROP TRIGGER T_REFUSE_ALTER"));
    db.execute(QStringLiteral("DROP EXCEPTION E_REFUSED"));
}
