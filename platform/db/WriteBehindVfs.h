#pragma once
// A file system for the engine under which a database file that a connection opens for writing
// takes its writes on a thread of its own: the connection goes on building the next pages while
// the last ones are handed to the system. Every other use of the file (reads, its size,
// truncation, syncs, locks, closing) first waits until every write before it is done, so the
// file always reads as written and a failed write fails the next step. Files opened read-only
// pass straight through. Meant for the pack's copy: one connection writing one new file.

namespace qz::db {

// The name to open a connection with (registered on first use); nullptr, the engine's own file
// system, when it cannot be registered.
const char *writeBehindVfsName();

}  // namespace qz::db
