#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A fresh program folder for one test: KESTROVA_HOME points at it while the
// object lives, and it is removed afterwards.
class TestFolder
{
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    // The folder with a trailing slash.
    QString path() const;
    QString file(const QString& name) const { return path() + name; }
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

    // Copies the template database made from the db/ scripts (base schema and every upgrade
    // step) into the folder as WEBDAV_NEW.FDB (or another name) and returns its path.
    QString installDatabase(const QString& name = QStringLiteral("WEBDAV_NEW.FDB")) const;
    // The same from the schema before the first upgrade step.
    QString installPreUpgradeDatabase(const QString& name = QStringLiteral("WEBDAV_NEW.FDB")) const;
    // Copies the report logos that ship with the program (deploy/) into the folder.
    void installLogos() const;

private:
    QTemporaryDir dir_;
    QByteArray oldHome_;
    bool hadHome_ = false;
};

class Database;

// The login of every test database, and a connection opened with it.
QString testDatabaseUser();
QString testDatabasePassword();
void openTestDatabase(Database& db, const QString& path);

// The db/ scripts that make a database at the current schema, in order.
QStringList currentSchemaScripts();

// Source and data locations of the tree.
QString sourcePath(const QString& relative);
QString testDataPath(const QString& relative);
