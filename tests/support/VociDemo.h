#pragma once

namespace velkora::db {
class Database;
}

namespace velkora::test {

// The menu items of the modules the program ships, added to a database as the demo adds them:
// from the ".voci" files beside the module libraries of the build's program folder.
void installaVociDemo(db::Database& database);

} // namespace velkora::test
