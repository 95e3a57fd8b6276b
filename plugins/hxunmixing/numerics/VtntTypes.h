#pragma once
/// \brief The numeric templates as the unmixing code uses them (one include for the folder).

#include "hxcore/numeric/vtnt_matrix.h"
#include "vtnt/vtnt_vector.h"
