#pragma once
/// \brief The parameter form of the ART solver widgets: the outer grid holds only the parameter
/// grid "m_paramGrid". The NNLS widgets' form (ParamGridSpacedForm.h) adds a spacer beneath it.
/// Both forms keep the class name "BTOMARTParams": it is the widget's object name and the
/// translation context of the form and of the parameter labels.

#include "ui_ParamGridForm.h"
