#pragma once

#include "platform/db/Database.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <map>

class Dataset;

// One row of a dataset as the calculated-field hook sees it: values by field
// name (without regard to case); calculated fields may be written.
class DatasetRecord
{
public:
    DatasetRecord(Dataset& ds, int row) : ds_(ds), row_(row) {}
    QVariant value(const QString& field) const;
    QString text(const QString& field) const;
    void setValue(const QString& field, const QVariant& value);
    int row() const { return row_; }

private:
    Dataset& ds_;
    int row_;
};

// A data-bound dataset over a select statement, with all rows loaded into
// memory and a current row. Changes are written with the dataset's own
// insert, update and delete statements and read back with its refresh
// statement after every post; every statement commits at once.
//
// Statements name their values as ":NAME". In the insert, update, delete
// and refresh statements ":FIELD" is the current value of that field and
// ":OLD_FIELD" its value before the edit began; any other name (and every
// name of the select statement) is a dataset parameter set with setParam().
// Values are always bound as parameters, never pasted into the text.
//
// Moving to another row while a row is being edited or inserted posts it
// first, as a user expects of a form.
class Dataset : public QObject
{
    Q_OBJECT
public:
    enum class State
    {
        Inactive,
        Browse,
        Edit,
        Insert
    };
    enum class Kind
    {
        Text,
        Integer,
        Float,
        Date,
        Time,
        DateTime,
        Other
    };

    struct Field
    {
        QString name; // upper case
        Kind kind = Kind::Text;
        int size = 0; // characters for text fields, 0 when unknown
        bool calculated = false;
    };

    enum LocateOption
    {
        NoLocateOptions = 0,
        CaseInsensitive = 1,
        PartialKey = 2
    };

    explicit Dataset(Database& db, QObject* parent = nullptr);
    ~Dataset() override;

    Database& database() { return db_; }

    // Statements. Changing the select statement of an open dataset takes
    // effect at the next open().
    void setSelectSql(const QString& sql) { selectSql_ = sql; }
    const QString& selectSql() const { return selectSql_; }
    // Orders the rows by one column here, once they are read, instead of
    // by an ORDER BY of the statement: the server's sort carries every
    // column of every row (a large catalogue's long notes spill it to
    // temporary files), this one compares only the column. Null values
    // come first ascending and last descending, as the server puts them;
    // equal values keep the statement's order. An empty name leaves the
    // rows as the statement gives them. Takes effect at the next open().
    void setRowOrder(const QString& field, Qt::SortOrder order = Qt::AscendingOrder)
    {
        rowOrderField_ = field;
        rowOrder_ = order;
    }
    const QString& rowOrderField() const { return rowOrderField_; }
    Qt::SortOrder rowOrder() const { return rowOrder_; }
    void setInsertSql(const QString& sql) { insertSql_ = sql; }
    void setUpdateSql(const QString& sql) { updateSql_ = sql; }
    void setDeleteSql(const QString& sql) { deleteSql_ = sql; }
    void setRefreshSql(const QString& sql) { refreshSql_ = sql; }

    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;

    // A field computed by the calculated-field hook; declare before open().
    void addCalculatedField(const QString& name, int size = 0);

    // Hooks of the business layer.
    // New record: runs after append()/insert() made the empty row, in the
    // Insert state; an exception removes the row again and propagates.
    void setNewRecordHook(std::function<void(Dataset&)> hook) { newRecord_ = std::move(hook); }
    // Before post: may change fields; an exception stops the post and the
    // dataset stays in its editing state.
    void setBeforePostHook(std::function<void(Dataset&)> hook) { beforePost_ = std::move(hook); }
    void setAfterPostHook(std::function<void(Dataset&)> hook) { afterPost_ = std::move(hook); }
    // Blank new record: a new row for which this holds is dropped instead of
    // stored when it would be posted (a form the user left empty), also when
    // the user moves to another row.
    void setBlankRecordTest(std::function<bool(const Dataset&)> test)
    {
        isBlank_ = std::move(test);
    }
    // Calculated fields of one row: runs whenever a row is loaded, read back
    // or one of its fields changes.
    void setCalcFieldsHook(std::function<void(DatasetRecord&)> hook) { calc_ = std::move(hook); }
    // Data change: field is empty when the current row changed as a whole
    // (open, scroll, post, cancel, delete, refresh), else the name of the
    // field of the current row whose value was set.
    void setDataChangeHook(std::function<void(const QString& field)> hook)
    {
        dataChange_ = std::move(hook);
    }

    // Opening and closing. open() loads every row; throws KestrovaError with
    // the server's text and stays closed.
    void open();
    void close();
    // Closes and opens again, keeping the current row's position when possible.
    void reopen();
    bool isOpen() const { return state_ != State::Inactive; }
    // Reads the current row again through the refresh statement.
    void refreshRecord();
    // Reads every row again (what other connections stored or removed)
    // while the user keeps their place: the current row stays current,
    // found again by its key field, and a row being edited or inserted
    // keeps its unsaved values in its place, also when another connection
    // removed it meanwhile. Views hear rowsReloaded(); the controls of the
    // current row hear nothing unless its stored values changed or it went
    // away (then the nearest row becomes current). Nothing happens when the
    // rows are as they were. Throws KestrovaError with the server's text and
    // keeps the rows it had.
    void reloadRows(const QString& keyField);

    State state() const { return state_; }
    bool isEditing() const { return state_ == State::Edit || state_ == State::Insert; }

    // Rows and the current row.
    const QVector<Field>& fields() const { return fields_; }
    int fieldIndex(const QString& name) const; // -1 when absent
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    const Field& field(const QString& name) const; // throws when absent
    int recordCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }
    int currentRow() const { return current_; } // -1 when empty
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }

    void first();
    void prior();
    void next();
    void last();
    void moveTo(int row);
    // Moves to the first row whose field matches; false (and no move) when none does.
    bool locate(const QString& field, const QVariant& value, int options = NoLocateOptions);

    // Values of the current row.
    QVariant value(const QString& field) const;
    // The value as the user sees it: dates "MM/dd/yyyy", null as empty.
    QString text(const QString& field) const;
    // Sets a field of the current row; the dataset must be editing.
    // Texts are converted to the field's kind; a text that is not a valid
    // value of that kind throws KestrovaError.
    void setValue(const QString& field, const QVariant& value);
    bool isNull(const QString& field) const { return value(field).isNull(); }

    // Values of any row (for grids).
    QVariant valueAt(int row, const QString& field) const;
    QString textAt(int row, const QString& field) const;
    QVariant valueAt(int row, int fieldIndex) const;
    QString textAt(int row, int fieldIndex) const;

    // Editing.
    void edit();
    void append(); // a new row at the end
    void insert(); // a new row before the current one
    void post();
    void cancel();
    void remove(); // deletes the current row (cancels a new one)
    // Posts when editing; nothing otherwise.
    void checkBrowseMode();

    // While controls are disabled no signals and no data-change hook run;
    // enabling them again announces the whole set once.
    void disableControls() { ++controlsDisabled_; }
    void enableControls();
    bool controlsDisabled() const { return controlsDisabled_ > 0; }

    static QString formatValue(const QVariant& value, Kind kind);

Q_SIGNALS:
    void reset();              // rows replaced (open, close, reopen)
    void rowInserted(int row); // a new row appeared
    void rowRemoved(int row);  // a row went away
    void rowChanged(int row);  // values of a row changed
    // Rows were read again; the current row is the same record (its
    // position may differ) unless currentChanged follows.
    void rowsReloaded();
    void currentChanged(int row);      // another row became the current one
    void stateChanged(Dataset::State); // browse / edit / insert / inactive
    void aboutToPost();                // bound controls write pending input now
    // After the data-change hook ran: field empty for a whole-row change.
    void dataChanged(const QString& field);

private:
    friend class DatasetRecord;

    QVariant convert(const Field& f, const QVariant& v) const;
    QVariantList bindValues(const QStringList& names, bool modification) const;
    void runModification(const QString& sql);
    void readBack();
    QVector<QVariantList> selectRows(const ResultRows& result) const;
    bool sameStoredValues(const QVariantList& a, const QVariantList& b) const;
    void recalc(int row);
    void orderRows();
    void setCurrent(int row, bool notify);
    void setState(State s);
    void insertRow(int at);
    void notifyDataChange(const QString& field);
    bool quiet() const { return controlsDisabled_ > 0; }

    Database& db_;
    QString selectSql_, insertSql_, updateSql_, deleteSql_, refreshSql_;
    QString rowOrderField_;
    Qt::SortOrder rowOrder_ = Qt::AscendingOrder;
    std::map<QString, QVariant> params_; // upper-case names
    QVector<Field> fields_;
    QVector<Field> calculatedFields_;
    QVector<QVariantList> rows_;
    QVariantList original_; // the current row before edit()
    int current_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    State state_ = State::Inactive;
    int controlsDisabled_ = 0;
    bool inCalc_ = false;

    std::function<void(Dataset&)> newRecord_, beforePost_, afterPost_;
    std::function<bool(const Dataset&)> isBlank_;
    std::function<void(DatasetRecord&)> calc_;
    std::function<void(const QString&)> dataChange_;
};

// Splits ":NAME" placeholders out of a statement: returns the statement with
// "?" in their place and the names (upper case) in order. Quoted texts,
// quoted identifiers and comments are left alone.
struct BoundStatement
{
    QString sql;
    QStringList names;
    static BoundStatement parse(const QString& sql);
};
