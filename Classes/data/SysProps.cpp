// SysProps is a plain record; this file keeps the one-header-one-source layout.
#include "data/SysProps.h"
