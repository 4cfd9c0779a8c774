#include "core/database/LibraryHandle.h"

#include <QCoreApplication>

#include "core/database/PreparedStatements.h"
#include "core/database/SmartStatements.h"
#include "core/database/tvDatabase.h"
#include "core/platform/Notice.h"

LibraryHandle::LibraryHandle(std::unique_ptr<SqlDatabase> connection, const LibrarySettings &settings)
    : m_db(std::move(connection)), m_statements(std::make_unique<PreparedStatements>(*m_db)),
      m_smartStatements(std::make_unique<SmartStatements>()), m_settings(settings)
{
}

LibraryHandle::~LibraryHandle() { closeConnection(); }

void LibraryHandle::closeConnection()
{
    m_statements.reset();
    m_db.reset();
}

void LibraryHandle::damaged(const QString &reason)
{
    if (m_damageSaid)
        return;
    m_damageSaid = true;
    if (Notice::ask(tvDatabase::damagedLibrary(m_settings.name, reason, QCoreApplication::translate("Library", "Quit"))) == Notice::Answer::Action)
        emit libraryChoiceRequested();
    else
        emit quitRequested(0);
}
