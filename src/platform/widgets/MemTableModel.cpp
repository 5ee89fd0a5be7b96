/*
 * Presents the rows of a MemTable that pass its filter as a read-only grid. refresh() gathers
 * their row numbers into rows_, and data() and the row mappings go through that list. A table that
 * changed shows stale rows until refresh() or refreshRow() is called.
 */
#include "platform/widgets/MemTableModel.h"

#include "platform/data/MemTable.h"

#include <QDate>
#include <QDateTime>

MemTableModel::MemTableModel(QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns))
{}

void MemTableModel::setTable(const MemTable* table)
{
    table_ = table;
    refresh();
}

void MemTableModel::refresh()
{
    beginResetModel();
    rows_.clear();
    if (table_) {
        // the filter decides which rows pass; a copy walks them so that the
        // table's own current row stays where its owner put it
        MemTable walk = *table_;
        // The copy walks the filtered rows, so the table's own current row stays where its owner
        // put it.
        for (walk.first(); !walk.eof(); walk.next())
            rows_ << walk.currentRow();
    }
    endResetModel();
}

void MemTableModel::refreshRow(int tableRow)
{
    const int row = modelRow(tableRow);
    // A row that is not shown raises no signal.
    if (row >= 0)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int MemTableModel::tableRow(int modelRow) const
{
    return modelRow >= 0 && modelRow < rows_.size() ? rows_[modelRow] : -1;
}

int MemTableModel::modelRow(int tableRow) const
{
    // indexOf gives -1 for a table row that is not in the list.
    return int(rows_.indexOf(tableRow));
}

int MemTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int MemTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QString MemTableModel::displayText(const MemTable& table, int row, const QString& field)
{
    const int column = table.fieldIndex(field);
    if (column < 0 || row < 0 || row >= table.rowCount())
        return {};
    const QVariant v = table.value(row, column);
    if (!v.isValid() || v.isNull())
        return {};
    const MemField& f = table.field(column);
    switch (f.type) {
    case FieldType::Currency:
        return QString::number(v.toDouble(), 'f', 2);
    case FieldType::Numeric:
        // Scale 3 shows 1.5 as "1.500"; a scale of 0 falls back to 2 decimals.
        return QString::number(v.toDouble(), 'f', f.scale > 0 ? f.scale : 2);
    case FieldType::Date:
        return v.toDate().toString(QStringLiteral("MM/dd/yyyy"));
    case FieldType::DateTime:
        return v.toDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
    default:
        return v.toString();
    }
}

QVariant MemTableModel::data(const QModelIndex& index, int role) const
{
    if (!table_ || !index.isValid() || index.row() >= rows_.size() ||
        index.column() >= columns_.size())
        return {};
    const Column& c = columns_[index.column()];
    // Every column gives its alignment, whatever its value.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(c.alignment);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    // A column's decimals override the field type; a value that is not a number, such as "abc",
    // falls back to displayText.
    if (c.decimals >= 0) {
        bool number = false;
        const double value = table_->value(rows_[index.row()], c.field).toDouble(&number);
        if (number)
            return QString::number(value, 'f', c.decimals);
    }
    return displayText(*table_, rows_[index.row()], c.field);
}

QVariant MemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    // Out-of-range sections get an empty header.
    return section >= 0 && section < columns_.size() ? columns_[section].header : QString();
}
