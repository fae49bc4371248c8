#pragma once

#include <velkora/db/ConnectionRef.h>
#include <velkora/db/Database.h>
#include <velkora/db/DbError.h>
#include <velkora/db/Transaction.h>

#include <functional>
#include <utility>

namespace velkora::db {

// What the db layer's own code reaches of a connection and of a transaction and a module never
// does: the client's handles, the watch over a lost attachment, the note that a transaction wrote.
struct AccessoInterno
{
    static void* handle(Database& database) { return database.nativeHandle(); }
    static unsigned int* handle(Transaction& transaction) { return transaction.nativeHandle(); }
    static void noteFailure(Database& database, DbError& error) { database.noteFailure(error); }
    static void reattachIfLost(Database& database) { database.reattachIfLost(); }
    static void noteWrite(Transaction& transaction) { transaction.noteWrite(); }
    // What the owner of a statement lets go when the statement's database goes away.
    static void onDatabaseGone(ConnectionRef& link, std::function<void()> work)
    {
        link.onDatabaseGone = std::move(work);
    }
};

} // namespace velkora::db
