/*
 * A read-only table model over a Dataset. Rows come from the dataset's record count, and each
 * column reads one named field as text. Structural dataset signals reset the whole model. A
 * changed row emits dataChanged for that row only. Views re-query rowCount and data after each.
 */
#include "platform/widgets/DatasetTableModel.h"

#include "platform/db/Dataset.h"

DatasetTableModel::DatasetTableModel(Dataset* dataset, QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), dataset_(dataset), columns_(std::move(columns))
{
    // Rows appear and go away together with a change of the current row;
    // a reset keeps the model simple and the views re-select the current row.
    connect(dataset, &Dataset::reset, this, &DatasetTableModel::resetAll);
    connect(dataset, &Dataset::rowInserted, this, &DatasetTableModel::resetAll);
    connect(dataset, &Dataset::rowRemoved, this, &DatasetTableModel::resetAll);
    connect(dataset, &Dataset::rowsReloaded, this, &DatasetTableModel::resetAll);
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        // Row numbers outside the current count are ignored, so no dataChanged names an index the
        // model does not have.
        if (row >= 0 && row < rowCount())
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void DatasetTableModel::resetAll()
{
    beginResetModel();
    endResetModel();
}

int DatasetTableModel::rowCount(const QModelIndex& parent) const
{
    // A closed or destroyed dataset shows as an empty table, but the columns and headers stay.
    if (parent.isValid() || !dataset_ || !dataset_->isOpen())
        return 0;
    return dataset_->recordCount();
}

int DatasetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DatasetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !dataset_ || index.column() >= columns_.size())
        return {};
    // Tooltips show the same text as the cell. Other roles give no value.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const QString& field = columns_[index.column()].field;
    // A column whose field the dataset lacks shows empty cells instead of reaching textAt.
    if (!dataset_->hasField(field))
        return {};
    return dataset_->textAt(index.row(), field);
}

QVariant DatasetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columns_.size() ? columns_[section].header : QString();
    return {};
}
