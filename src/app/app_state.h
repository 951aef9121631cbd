#pragma once
// The state lives in project/; this path stays for the code that names it.
#include "project/app_state.h"
