#include "plugins/convolve/kernel_editor_dialog.h"

#include "platform/edit_text.h"
#include "platform/message_box.h"
#include "platform/numbers.h"
#include "plugins/convolve/resource.h"
#include "ui_kernel_editor_dialog.h"

#include <QRegularExpressionValidator>

#include <cstdlib>

namespace qorv {

using namespace convolve_ids;

namespace {

constexpr int kCellWidth = 46;
constexpr int kHeaderWidth = 24;
// Windows colour values 0xC0FFC0 and 0xFFC0C0: the rings of the grid.
const QColor kShadedCell(0xC0, 0xFF, 0xC0);
const QColor kPlainCell(0xC0, 0xC0, 0xFF);
const QColor kCellText(0, 0, 0);

// Texts are held with CR LF line ends; the edit works with LF.
QString ForEdit(const std::string& text) {
    return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
std::string FromEdit(const QString& text) {
    QString held = text;
    held.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return held.toStdString();
}

}  // namespace

CCreateKernelDialog::CCreateKernelDialog(KernelDefinition& kernel, QWidget* parent)
    : CDialog(parent),
      ui_(std::make_unique<Ui::KernelEditorDialog>()),
      kernel_(kernel),
      rows_(kernel.variables, 'g'),
      commands_(kIconCommit, kIconCancel) {
    ui_->setupUi(this);
    rows_.AttachForm(*ui_, kVariableChecks, kVariableNames, kVariableFroms, kVariableTos);
    commands_.Attach(ui_->okButton, ui_->cancelButton);
    rows_.Connect(QORV_DIALOG_MESSAGE_MAP(), [this] { UpdateControls(true); });
    MapClick(ui_->computedRadio, [this] { OnComputed(); });
    MapClick(ui_->explicitRadio, [this] { OnExplicit(); });
    MapSelChange(ui_->normalizationCombo,
                 [this] { kernel_.computedNormalization = ui_->normalizationCombo->currentIndex(); });
    MapFocusLost(ui_->maskCountEdit, [this] { OnMaskCount(); });
    MapSelChange(ui_->maskCombo, [this] { OnMaskSelect(); });
    MapSelChange(ui_->sizeCombo, [this] { OnMaskSize(); });
    MapSelChange(ui_->kindCombo, [this] { OnKindSelect(); });
    MapSelChange(ui_->choiceCombo, [this] { OnChoiceSelect(); });
    MapTextChange(ui_->programEdit, [this] { OnProgramText(); });
}

CCreateKernelDialog::~CCreateKernelDialog() = default;

void CCreateKernelDialog::DoDataExchange(DataExchange& exchange) {
    rows_.DoDataExchange(exchange);
    exchange.Control(ui_->computedRadio, kComputedRadio);
    exchange.Control(ui_->explicitRadio, kExplicitRadio);
    exchange.Control(ui_->normalizationLabel, kNormalizationLabel);
    exchange.Control(ui_->normalizationCombo, kNormalizationCombo);
    exchange.Control(ui_->maskCountLabel, kMaskCountLabel);
    exchange.Control(ui_->maskCountEdit, kMaskCountEdit);
    exchange.Control(ui_->masksGroup, kMasksGroup);
    exchange.Control(ui_->maskLabel, kMaskLabel);
    exchange.Control(ui_->maskCombo, kMaskCombo);
    exchange.Control(ui_->sizeLabel, kSizeLabel);
    exchange.Control(ui_->sizeCombo, kSizeCombo);
    exchange.Control(ui_->weightGrid, kWeightGrid);
    exchange.Control(ui_->kindCombo, kKindCombo);
    exchange.Control(ui_->choiceCombo, kChoiceCombo);
    exchange.Control(ui_->programEdit, kProgramEdit);
    commands_.DoDataExchange(exchange);
}

void CCreateKernelDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    rows_.OnInitDialog();
    ui_->computedRadio->setChecked(kernel_.isComputedMask);
    ui_->explicitRadio->setChecked(!kernel_.isComputedMask);
    for (const char* label : kNormalizationLabels)
        ui_->normalizationCombo->addItem(QString::fromUtf8(label));
    ui_->maskCountEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ui_->maskCountEdit));
    currentMask_ = 0;
    for (int size = 1; size <= kMaxMaskSize; size += 2)
        ui_->sizeCombo->addItem(QStringLiteral("%1x%1").arg(size));
    RefillMaskCombo();

    CGridCtrl* grid = ui_->weightGrid;
    grid->SetDefCellWidth(kCellWidth);
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(1);
    grid->SetRowCount(2);
    grid->SetColumnCount(2);
    grid->SetColumnWidth(0, kHeaderWidth);
    grid->horizontalHeader()->setSectionsClickable(false);
    grid->verticalHeader()->setSectionsClickable(false);

    perImageCustom_ = !kernel_.perImageText.empty();
    perRowCustom_ = !kernel_.perRowText.empty();
    perPixelCustom_ = !kernel_.perPixelText.empty();
    combineCustom_ = !kernel_.combineText.empty();
    SetCurrentMask(0);

    for (const ProgramKindLabels& kind : kProgramKinds)
        ui_->kindCombo->addItem(QString::fromUtf8(kind.label));
    currentKind_ = kCellKind;
    ui_->kindCombo->setCurrentIndex(currentKind_);
    OnKindSelect();

    commands_.OnInitDialog();
    UpdateControls(true);
}

void CCreateKernelDialog::SetCurrentMask(int mask) {
    currentMask_ = mask;
    reduceCustom_ = !CurrentMask().reduceText.empty();
    biasCustom_ = !CurrentMask().biasText.empty();
}

void CCreateKernelDialog::RefillMaskCombo() {
    ui_->maskCombo->clear();
    for (std::size_t mask = 1; mask <= kernel_.masks.size(); ++mask)
        ui_->maskCombo->addItem(QStringLiteral("#%1").arg(mask));
    ui_->maskCombo->setCurrentIndex(currentMask_);
}

bool CCreateKernelDialog::GridReadOnly() {
    return kernel_.isComputedMask || IsWeightlessOp(CurrentMask().cellOp);
}

std::string* CCreateKernelDialog::KindText(int kind) {
    switch (kind) {
        case kPerImageKind:
            return &kernel_.perImageText;
        case kComputedMaskKind:
            return &kernel_.computedMaskText;
        case kPerRowKind:
            return &kernel_.perRowText;
        case kPerPixelKind:
            return &kernel_.perPixelText;
        case kCellKind:
            return &CurrentMask().cellText;
        case kReduceKind:
            return &CurrentMask().reduceText;
        case kBiasKind:
            return &CurrentMask().biasText;
        case kCombineKind:
            return &kernel_.combineText;
        default:
            return nullptr;
    }
}

bool* CCreateKernelDialog::KindFlag(int kind) {
    switch (kind) {
        case kPerImageKind:
            return &perImageCustom_;
        case kPerRowKind:
            return &perRowCustom_;
        case kPerPixelKind:
            return &perPixelCustom_;
        case kReduceKind:
            return &reduceCustom_;
        case kBiasKind:
            return &biasCustom_;
        case kCombineKind:
            return &combineCustom_;
        default:
            return nullptr;
    }
}

void CCreateKernelDialog::UpdateControls(bool refillGrid) {
    rows_.Show();
    const bool computed = kernel_.isComputedMask;
    ui_->normalizationLabel->setEnabled(computed);
    ui_->normalizationCombo->setEnabled(computed);
    for (QWidget* control :
         {static_cast<QWidget*>(ui_->maskCountLabel), static_cast<QWidget*>(ui_->maskCountEdit),
          static_cast<QWidget*>(ui_->maskLabel), static_cast<QWidget*>(ui_->maskCombo),
          static_cast<QWidget*>(ui_->sizeLabel), static_cast<QWidget*>(ui_->sizeCombo)})
        control->setEnabled(!computed);
    // The group box stays enabled so that the grid's "N/A" stays legible.
    ui_->masksGroup->setEnabled(true);
    SetEditText(ui_->maskCountEdit, QString::number(kernel_.masks.size()));
    ui_->maskCombo->setCurrentIndex(currentMask_);
    ui_->normalizationCombo->setCurrentIndex(computed ? kernel_.computedNormalization : -1);
    ui_->sizeCombo->setCurrentIndex(computed ? -1 : CurrentMask().Size() / 2);

    if (refillGrid) {
        // Typed weights survive every refresh.
        StoreGridWeights();
        FillGrid();
    }
    ui_->weightGrid->setEnabled(!GridReadOnly());

    int choice = 0;
    bool custom = false;
    if (currentKind_ == kComputedMaskKind) {
        choice = computed ? 1 : 0;
        custom = computed;
    } else if (currentKind_ == kCellKind) {
        choice = CurrentMask().cellOp;
        custom = choice == kCustomCellOp;
    } else if (const bool* flag = KindFlag(currentKind_)) {
        choice = *flag ? 1 : 0;
        custom = *flag;
    }
    ui_->choiceCombo->setCurrentIndex(choice);
    ui_->choiceCombo->setEnabled(currentKind_ != kComputedMaskKind);
    const std::string* text = KindText(currentKind_);
    SetEditText(ui_->programEdit, custom && text != nullptr ? ForEdit(*text) : QString());
    ui_->programEdit->setEnabled(custom);
}

void CCreateKernelDialog::FillGrid() {
    CGridCtrl* grid = ui_->weightGrid;
    const KernelMask& mask = CurrentMask();
    const int size = mask.Size();
    const bool readOnly = GridReadOnly();
    grid->setUpdatesEnabled(false);
    grid->SetRowCount(size + 1);
    grid->SetColumnCount(size + 1);
    for (int index = 1; index <= size; ++index) {
        grid->SetItemText(0, index, QString::number(index));
        grid->SetItemText(index, 0, QString::number(index));
    }
    for (int row = 1; row <= size; ++row) {
        for (int column = 1; column <= size; ++column) {
            grid->SetItemText(
                row, column,
                readOnly ? QStringLiteral("N/A")
                         : QString::fromStdString(FormatNumber(mask.Weight(row - 1, column - 1), 'g')));
            grid->SetItemBkColour(
                row, column,
                kernel_.IsShadedCell(currentMask_, row - 1, column - 1) ? kShadedCell : kPlainCell);
            if (QTableWidgetItem* item = grid->item(row - 1, column - 1)) {
                item->setForeground(kCellText);
                // As a plain int: a flags value would register its type
                // from this library in Qt's type table, where the entry
                // outlives the library once the host unloads it.
                item->setData(Qt::TextAlignmentRole, static_cast<int>(Qt::AlignCenter));
            }
            grid->SetItemReadOnly(row, column, false);
        }
    }
    grid->setUpdatesEnabled(true);
    gridMask_ = currentMask_;
    gridSize_ = size;
    gridShowsWeights_ = !readOnly;
}

void CCreateKernelDialog::StoreGridWeights() {
    CGridCtrl* grid = ui_->weightGrid;
    // Moving the current cell away commits the cell being edited; the cell
    // stays current.
    const QModelIndex current = grid->currentIndex();
    grid->setCurrentIndex(QModelIndex());
    grid->setCurrentIndex(current);
    if (!gridShowsWeights_ || gridMask_ < 0 || static_cast<std::size_t>(gridMask_) >= kernel_.masks.size())
        return;
    KernelMask& mask = kernel_.masks[static_cast<std::size_t>(gridMask_)];
    if (mask.Size() != gridSize_) return;
    for (int row = 1; row <= gridSize_; ++row) {
        for (int column = 1; column <= gridSize_; ++column)
            mask.SetWeight(row - 1, column - 1, ParseNumber(grid->GetItemText(row, column).toStdString()));
    }
}

void CCreateKernelDialog::ReadGrid() {
    // A grid that shows "N/A" (an operation without weights, or a computed
    // kernel, whose weights the program gives) reads as no weight at all, so
    // that the file never holds a weight the user could not see.
    if (GridReadOnly()) {
        CurrentMask().weights.Fill(0.0);
        return;
    }
    StoreGridWeights();
}

void CCreateKernelDialog::OnComputed() {
    StoreGridWeights();
    kernel_.isComputedMask = true;
    kernel_.RebuildMasks(1);
    // One weight stays, the first: the program computes the others.
    KernelMask& first = kernel_.masks.front();
    const double firstWeight = first.Weight(0, 0);
    first.SetSize(1);
    first.SetWeight(0, 0, firstWeight);
    SetCurrentMask(0);
    RefillMaskCombo();
    UpdateControls(true);
}

void CCreateKernelDialog::OnExplicit() {
    kernel_.isComputedMask = false;
    kernel_.computedMaskText.clear();
    UpdateControls(true);
}

void CCreateKernelDialog::OnMaskCount() {
    const long count = std::strtol(ui_->maskCountEdit->text().toStdString().c_str(), nullptr, 10);
    if (count <= 0 || count > kMaxMaskCount) {
        ShowMessage(this, QStringLiteral("Invalid number of images!\nResetting to previous value..."));
        SetEditText(ui_->maskCountEdit, QString::number(kernel_.masks.size()));
        ui_->maskCountEdit->setFocus();
        return;
    }
    const int masks = static_cast<int>(count);
    // The grid's weights go into their mask before the masks change.
    ReadGrid();
    if (currentMask_ >= masks) SetCurrentMask(masks - 1);
    kernel_.RebuildMasks(masks);
    RefillMaskCombo();
    UpdateControls(true);
}

void CCreateKernelDialog::OnMaskSelect() {
    ReadGrid();
    const int line = ui_->maskCombo->currentIndex();
    if (line < 0) return;
    SetCurrentMask(line);
    UpdateControls(true);
}

void CCreateKernelDialog::OnMaskSize() {
    const int line = ui_->sizeCombo->currentIndex();
    if (line < 0) return;
    ReadGrid();
    CurrentMask().Resize(2 * line + 1);
    UpdateControls(true);
}

void CCreateKernelDialog::OnKindSelect() {
    currentKind_ = ui_->kindCombo->currentIndex();
    ui_->choiceCombo->clear();
    if (currentKind_ == kCellKind) {
        for (const char* label : kCellOpLabels)
            ui_->choiceCombo->addItem(QString::fromUtf8(label));
    } else if (currentKind_ >= 0 && currentKind_ < kProgramKindCount) {
        ui_->choiceCombo->addItem(QString::fromUtf8(kProgramKinds[currentKind_].builtIn));
        ui_->choiceCombo->addItem(QString::fromUtf8(kProgramKinds[currentKind_].custom));
    }
    UpdateControls(false);
}

void CCreateKernelDialog::OnChoiceSelect() {
    const int choice = ui_->choiceCombo->currentIndex();
    if (choice < 0) return;
    if (currentKind_ == kCellKind) {
        // The weights typed so far belong to the mask before its operation
        // changes.
        StoreGridWeights();
        KernelMask& mask = CurrentMask();
        const int old = mask.cellOp;
        mask.cellOp = choice;
        if (choice == kCustomCellOp && old != kCustomCellOp) mask.cellText.clear();
        UpdateControls(IsWeightlessOp(old) || IsWeightlessOp(choice));
        return;
    }
    if (bool* flag = KindFlag(currentKind_)) {
        const bool custom = choice == 1;
        if (*flag && !custom) KindText(currentKind_)->clear();
        *flag = custom;
    }
    UpdateControls(false);
}

void CCreateKernelDialog::OnProgramText() {
    if (std::string* text = KindText(currentKind_)) *text = FromEdit(ui_->programEdit->toPlainText());
}

void CCreateKernelDialog::OnOK() {
    if (!rows_.Validate(this)) return;
    ReadGrid();
    CDialog::OnOK();
}

}  // namespace qorv
