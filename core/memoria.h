#pragma once
// C-heap blocks for the containers that hand out raw pointers into their
// buffers (string bags, key tables, the comma-separated line reader). Every
// growth goes through here, so that running out of memory can be tried.

#include <cstddef>

// realloc: null, and the old block untouched, when the block cannot be had.
void* ReasignaMemoria(void* bloque, std::size_t bytes);
void LiberaMemoria(void* bloque);

// The largest block ReasignaMemoria will give (tests); 0 puts back no limit.
void FijaLimiteMemoria(std::size_t bytes);
