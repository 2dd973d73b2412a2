#pragma once
// The program's numbered texts (the string table of its resources).

#include <string>

namespace platform {

// The text of an id, or null when the table has no entry for it.
const char* FindStringResource(int id);
// Adds or replaces an entry. The program registers its table at start-up;
// tests add entries of their own.
void SetStringResource(int id, std::string text);
void RemoveStringResource(int id);

}  // namespace platform
