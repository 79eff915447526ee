// The store's tables, created and upgraded in numbered steps.
#pragma once

#include "store/database.h"

namespace server::store {

// Brings the file to the newest schema version, one transaction per step.
// A file written by a newer server is refused.
void migrate(Database& db);

int schema_version(Database& db);
int latest_schema_version();

}  // namespace server::store
