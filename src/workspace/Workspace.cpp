#include "workspace/Workspace.h"

#include <QCoreApplication>

#include "core/exchange/LayerRecord.h"
#include "core/database/CacheListReader.h"
#include "core/database/tvDatabase.h"
#include "core/edits/EditHistory.h"
#include "core/platform/Notice.h"

Workspace::Workspace(QObject *parent) : QObject(parent) {}

Workspace::~Workspace() = default;

EditHistory *Workspace::history() const { return EditHistory::of(m_library.get()); }

void Workspace::show(std::unique_ptr<Library> library)
{
    if (!library && !m_library)
        return;
    // Rows still being read from the old file are no longer wanted.
    CacheListReader::stopAll();
    std::unique_ptr<Library> before = std::move(m_library);
    m_library = std::move(library);
    before.reset();
    // The user's edits are stamped for the other machines as they are made.
    if (m_library && !m_library->isReadOnly())
        LayerRecord::of(*m_library);
    emit changed(m_library.get());
}

std::unique_ptr<Library> Workspace::take()
{
    std::unique_ptr<Library> out = std::move(m_library);
    if (out)
        emit changed(nullptr);
    return out;
}

bool Workspace::open(const QString &path, const LibrarySettings &settings)
{
    m_chooseAnother = false;
    // The open library keeps its connection until its changes are saved.
    if (Library *open = library(); open && open->connection().inTransaction()
        && !tvDatabase::saveChanges(*open, QString(), QCoreApplication::translate("Workspace", "Keep This Database")))
        return false;
    if (path.isEmpty()) {
        Notice::tell(QCoreApplication::translate("Workspace", "Database Connection Error:\n") + QCoreApplication::translate("Workspace", "The name \"%1\" cannot be used for a database.")
                           .arg(settings.name));
        return false;
    }
    std::unique_ptr<Library> opened = openAsking(path, settings, &m_chooseAnother, library());
    if (!opened)
        return false;
    show(std::move(opened));
    return true;
}

std::unique_ptr<Library> Workspace::openAsking(const QString &path, const LibrarySettings &settings, bool *chooseAnother,
                                               Library *replacing)
{
    bool ignored = false;
    bool &another = chooseAnother ? *chooseAnother : ignored;
    another = false;
    const QString &name = settings.name;
    const bool switching = replacing && replacing->connection().isConnected();
    const QString stay = switching ? QCoreApplication::translate("Workspace", "Keep This Database") : QCoreApplication::translate("Workspace", "Quit");
    Library::OpenOptions options;
    options.replacing = replacing;
    bool again = false;   // the file could not be written at the last try
    for (;;) {
        Library::Opened opened = Library::open(path, settings, options);
        if (opened.library)
            return std::move(opened.library);
        switch (opened.problem) {
        case Library::Problem::HeldElsewhere: {
            Notice::Message m;
            m.message = opened.text;
            m.explanation = opened.explanation;
            m.actionCaption = QCoreApplication::translate("Workspace", "Open Read Only");
            m.cancelCaption = stay;
            m.cancelVisible = true;
            if (Notice::ask(m) != Notice::Answer::Action)
                return nullptr;
            options.readOnly = true;
            continue;
        }
        case Library::Problem::Unwritable: {
            const Notice::Answer a = tvDatabase::askAboutUnwritable(name, opened.reason, again);
            again = true;
            if (a == Notice::Answer::Alternate) {
                another = true;
                return nullptr;
            }
            if (a == Notice::Answer::Cancel)
                options.readOnly = true;
            else
                options.noWait = true;
            continue;
        }
        case Library::Problem::Failed:
        case Library::Problem::None:
            Notice::tell(QCoreApplication::translate("Workspace", "Database Connection Error:\n") + opened.reason);
            return nullptr;
        default:
            if (Notice::ask(tvDatabase::chooseAnotherOr(opened.text, opened.explanation, stay)) == Notice::Answer::Action)
                another = true;
            return nullptr;
        }
    }
}
