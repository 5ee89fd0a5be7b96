#pragma once

#include "platform/db/Dataset.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>

// A read-only table model over a dataset: one row per dataset row, the
// columns chosen by field name. Grids built on it follow every change of the
// dataset (open, close, new and deleted rows, posted values).
class DatasetTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString header;
    };

    DatasetTableModel(Dataset* dataset, QList<Column> columns, QObject* parent = nullptr);

    Dataset* dataset() const { return dataset_; }
    const QList<Column>& columns() const { return columns_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void resetAll();

    QPointer<Dataset> dataset_;
    QList<Column> columns_;
};
