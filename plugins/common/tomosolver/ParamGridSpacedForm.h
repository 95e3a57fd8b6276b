#pragma once
/// \brief The parameter form of the NNLS solver widgets: the parameter grid "m_paramGrid" over a
/// vertical spacer that keeps the rows at the top. The ART widgets' form (ParamGridForm.h) has no
/// spacer. The class name "BTOMARTParams" is the widget's object name and the translation context.

#include "ui_ParamGridSpacedForm.h"
