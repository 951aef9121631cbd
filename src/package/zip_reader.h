#pragma once
// The archive library lives in zip/; this path stays for the code that names it.
#include "zip/zip_reader.h"
