#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVector>

class MemTable;

// A read-only table model over an in-memory table: one row per row that
// passes the table's filter, the columns chosen by field name. The table
// is not owned; after it changed (rows, filter) the owner calls refresh().
// Numbers with decimals show their scale (2 for money), dates as
// "mm/dd/yyyy".
class MemTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString header;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        int decimals = -1; // a number shown with this many decimals; -1: as the column's type says
    };

    explicit MemTableModel(QList<Column> columns, QObject* parent = nullptr);

    // Shows the table (nullptr: nothing).
    void setTable(const MemTable* table);
    const MemTable* table() const { return table_; }
    // Reads the rows that pass the filter again.
    void refresh();
    // Shows the values of one table row again.
    void refreshRow(int tableRow);
    // The table's row number of a model row; -1 when out of range.
    int tableRow(int modelRow) const;
    // The model row of a table row; -1 when it is not shown.
    int modelRow(int tableRow) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // A value as a grid shows it.
    static QString displayText(const MemTable& table, int row, const QString& field);

private:
    QList<Column> columns_;
    const MemTable* table_ = nullptr;
    QVector<int> rows_; // table rows that pass the filter, in order
};
