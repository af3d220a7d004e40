// A grid of text cells with one fixed header row and one fixed header column,
// addressed as a whole: row 0 and column 0 are the headers and the cells
// begin at (1, 1).  Underneath it is a QTableWidget whose horizontal and
// vertical headers are the fixed row and column.
#pragma once

#include <QColor>
#include <QString>
#include <QTableWidget>

namespace qorv {

class CGridCtrl : public QTableWidget {
    Q_OBJECT

  public:
    explicit CGridCtrl(QWidget* parent = nullptr);

    // Counts include the fixed row and column.
    void SetFixedRowCount(int count);
    void SetFixedColumnCount(int count);
    void SetRowCount(int count);
    void SetColumnCount(int count);
    int GetRowCount() const;
    int GetColumnCount() const;

    // Width of a column; column 0 is the header column when it is fixed.
    void SetColumnWidth(int column, int width);
    // Width of every cell column, also of those added later.
    void SetDefCellWidth(int width);

    void SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    void SetItemBkColour(int row, int column, const QColor& colour);
    // A read-only cell keeps its text when the user types into it.
    void SetItemReadOnly(int row, int column, bool readOnly);
    bool IsItemReadOnly(int row, int column) const;

  private:
    enum class Place { Outside, Corner, ColumnHeader, RowHeader, Cell };
    Place Locate(int row, int column) const;

    // The item behind a grid cell, made on first use; null outside the grid.
    QTableWidgetItem* Item(int row, int column);
    const QTableWidgetItem* Item(int row, int column) const;

    int fixedRows_ = 0;
    int fixedColumns_ = 0;
};

}  // namespace qorv
