#include "platform/grid_ctrl.h"

#include <QHeaderView>

#include <algorithm>

namespace qorv {

CGridCtrl::CGridCtrl(QWidget* parent) : QTableWidget(parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Clicks on the headers select no whole row or column.
    horizontalHeader()->setSectionsClickable(false);
    verticalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void CGridCtrl::SetFixedRowCount(int count) {
    const int rows = GetRowCount();
    fixedRows_ = std::clamp(count, 0, 1);
    horizontalHeader()->setVisible(fixedRows_ == 1);
    SetRowCount(rows);
}

void CGridCtrl::SetFixedColumnCount(int count) {
    const int columns = GetColumnCount();
    fixedColumns_ = std::clamp(count, 0, 1);
    verticalHeader()->setVisible(fixedColumns_ == 1);
    SetColumnCount(columns);
}

void CGridCtrl::SetRowCount(int count) {
    setRowCount(std::max(0, count - fixedRows_));
}

void CGridCtrl::SetColumnCount(int count) {
    setColumnCount(std::max(0, count - fixedColumns_));
}

int CGridCtrl::GetRowCount() const {
    return rowCount() + fixedRows_;
}

int CGridCtrl::GetColumnCount() const {
    return columnCount() + fixedColumns_;
}

void CGridCtrl::SetColumnWidth(int column, int width) {
    if (column < fixedColumns_) {
        verticalHeader()->setFixedWidth(width);
        return;
    }
    setColumnWidth(column - fixedColumns_, width);
}

void CGridCtrl::SetDefCellWidth(int width) {
    horizontalHeader()->setDefaultSectionSize(width);
    for (int column = 0; column < columnCount(); ++column)
        setColumnWidth(column, width);
}

CGridCtrl::Place CGridCtrl::Locate(int row, int column) const {
    if (row < 0 || column < 0 || row >= GetRowCount() || column >= GetColumnCount()) return Place::Outside;
    const bool headerRow = row < fixedRows_;
    const bool headerColumn = column < fixedColumns_;
    if (headerRow && headerColumn) return Place::Corner;  // the corner has no cell of its own
    if (headerRow) return Place::ColumnHeader;
    if (headerColumn) return Place::RowHeader;
    return Place::Cell;
}

const QTableWidgetItem* CGridCtrl::Item(int row, int column) const {
    const int cellRow = row - fixedRows_;
    const int cellColumn = column - fixedColumns_;
    switch (Locate(row, column)) {
        case Place::ColumnHeader:
            return horizontalHeaderItem(cellColumn);
        case Place::RowHeader:
            return verticalHeaderItem(cellRow);
        case Place::Cell:
            return item(cellRow, cellColumn);
        default:
            return nullptr;
    }
}

QTableWidgetItem* CGridCtrl::Item(int row, int column) {
    const int cellRow = row - fixedRows_;
    const int cellColumn = column - fixedColumns_;
    // The table owns the items it is given.
    switch (Locate(row, column)) {
        case Place::ColumnHeader:
            if (horizontalHeaderItem(cellColumn) == nullptr)
                setHorizontalHeaderItem(cellColumn, new QTableWidgetItem);
            return horizontalHeaderItem(cellColumn);
        case Place::RowHeader:
            if (verticalHeaderItem(cellRow) == nullptr) setVerticalHeaderItem(cellRow, new QTableWidgetItem);
            return verticalHeaderItem(cellRow);
        case Place::Cell:
            if (item(cellRow, cellColumn) == nullptr) setItem(cellRow, cellColumn, new QTableWidgetItem);
            return item(cellRow, cellColumn);
        default:
            return nullptr;
    }
}

void CGridCtrl::SetItemText(int row, int column, const QString& text) {
    if (QTableWidgetItem* cell = Item(row, column)) cell->setText(text);
}

QString CGridCtrl::GetItemText(int row, int column) const {
    const QTableWidgetItem* cell = Item(row, column);
    return cell != nullptr ? cell->text() : QString();
}

void CGridCtrl::SetItemBkColour(int row, int column, const QColor& colour) {
    if (QTableWidgetItem* cell = Item(row, column)) cell->setBackground(colour);
}

void CGridCtrl::SetItemReadOnly(int row, int column, bool readOnly) {
    QTableWidgetItem* cell = Item(row, column);
    if (cell == nullptr) return;
    const Qt::ItemFlags flags = cell->flags();
    cell->setFlags(readOnly ? flags & ~Qt::ItemIsEditable : flags | Qt::ItemIsEditable);
}

bool CGridCtrl::IsItemReadOnly(int row, int column) const {
    const QTableWidgetItem* cell = Item(row, column);
    return cell == nullptr || !(cell->flags() & Qt::ItemIsEditable);
}

}  // namespace qorv
