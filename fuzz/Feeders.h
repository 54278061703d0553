// Feeders: one function per reader of outside bytes. Each takes one input as the reader would find it
// (a file's contents, a stored row) and pushes it through the game's own code; a broken promise of the
// reader (a refusal without a reason, a lost row) aborts, so the fuzzer keeps the input.
#pragma once
#include <cstddef>
#include <cstdint>

namespace spokesfuzz {

// A scene file, read with every component type the game registers.
void FeedSceneFile(const uint8_t* data, size_t size);
// A template file, copied into a scene the way a scene file names it.
void FeedTemplateFile(const uint8_t* data, size_t size);
// The "Sounds" data asset.
void FeedDataAsset(const uint8_t* data, size_t size);
// A --settings file merged over the shipped defaults, then read as the game reads it.
void FeedSettingsFile(const uint8_t* data, size_t size);
// The remote-configuration server's answer body, as the client reads it before keeping any entry.
void FeedServedEntries(const uint8_t* data, size_t size);
// Rows of the analytics event store, as a tampered or older file may hold them, through one upload
// round. Rows are split by 0x1e, fields by 0x1f: service, type, name, params, at (missing ones are
// NULL). A service of one digit 0-4 stands for one of the uploaded services.
void FeedStoredEventRows(const uint8_t* data, size_t size);
// The prefs store, opened as the game opens it and read back. An input that starts like an SQLite file
// is the whole file; any other is rows (split like the event rows: key, kind, value, and the value's
// storage: i, r, b, n or text) in a prefs table without the checks the game's own schema has.
void FeedPrefsStore(const uint8_t* data, size_t size);

} // namespace spokesfuzz
