#include "core/database/Library.h"

#include "core/database/CacheListReader.h"
#include "core/database/LibraryLock.h"
#include "core/database/PreparedStatements.h"

// Library::open and Library::damaged live in tvDatabase.cpp, beside the schema
// they check; Library::importJob in ThreadParseGPX.cpp, beside the job it makes.

Library::Library(const QString &path, std::unique_ptr<SqlDatabase> connection, const LibrarySettings &settings)
    : m_path(path), m_db(std::move(connection)), m_statements(std::make_unique<PreparedStatements>(*m_db)),
      m_settings(settings)
{
}

Library::~Library()
{
    // The import job goes first: it may still hold statements of the connection.
    delete m_import;
    m_import = nullptr;
    m_statements.reset();
    m_db.reset();
    m_lock.reset();
}

std::unique_ptr<Library> Library::adopt(std::unique_ptr<SqlDatabase> connection, const LibrarySettings &settings)
{
    if (!connection)
        return nullptr;
    const QString path = connection->databaseFile();
    return std::unique_ptr<Library>(new Library(path, std::move(connection), settings));
}

CurrentLibrary *CurrentLibrary::instance()
{
    static CurrentLibrary *slot = new CurrentLibrary;
    return slot;
}

Library *Library::current() { return CurrentLibrary::instance()->m_current.get(); }

void Library::setCurrent(std::unique_ptr<Library> library)
{
    CurrentLibrary *slot = CurrentLibrary::instance();
    if (!library && !slot->m_current)
        return;
    // Rows still being read from the old file are no longer wanted.
    CacheListReader::stopAll();
    std::unique_ptr<Library> before = std::move(slot->m_current);
    slot->m_current = std::move(library);
    before.reset();
    emit slot->changed(slot->m_current.get());
}

std::unique_ptr<Library> Library::takeCurrent()
{
    CurrentLibrary *slot = CurrentLibrary::instance();
    std::unique_ptr<Library> out = std::move(slot->m_current);
    if (out)
        emit slot->changed(nullptr);
    return out;
}

Library *Library::inUse() { return current(); }
