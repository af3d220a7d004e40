// Everything the window asks or tells the user in a dialog of its own: file
// names, the questions before work is lost, and failures.  Tests put a
// scripted conversation in its place.
#pragma once

#include "host/core/document.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace qorv::studio {

// One format as the file dialogs offer it.
struct FormatChoice {
    host::PluginLibrary* format = nullptr;
    QString name;
    QStringList extensions;  // "bmp", "dib"; the first is the default
};

struct SaveTarget {
    QString path;
    host::PluginLibrary* format = nullptr;
};

enum class UnsavedAnswer { Save, Discard, Cancel };

class Conversation {
  public:
    virtual ~Conversation() = default;

    // Files to open; empty when the user cancelled.
    virtual QStringList AskOpenPaths(QWidget* parent, const std::vector<FormatChoice>& formats);
    // Where and as what to save; nothing when the user cancelled.
    virtual std::optional<SaveTarget> AskSaveTarget(QWidget* parent, const std::vector<FormatChoice>& formats,
                                                    const QString& suggestedPath,
                                                    host::PluginLibrary* suggestedFormat);
    virtual UnsavedAnswer AskUnsaved(QWidget* parent, const QString& documentName);
    // True to save all the same.
    virtual bool AcceptLosses(QWidget* parent, const QString& formatName, const host::SaveLosses& losses);
    virtual void ShowFailure(QWidget* parent, const QString& title, const host::DocumentFailure& failure);
    virtual void ShowMessage(QWidget* parent, const QString& title, const QString& text);
};

// The text of the question before a format drops part of a document.
QString LossesText(const QString& formatName, const host::SaveLosses& losses);

}  // namespace qorv::studio
