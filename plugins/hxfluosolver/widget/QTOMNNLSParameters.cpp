/*
 * Fills the constant table that describes the solver's settings as text, one row per setting, with
 * the columns in the member order of QTOMParameterRow. Readers look a setting up by its name and
 * convert the text themselves, as getSamples() does with toInt().
 */
#include "QTOMNNLSParameters.h"

#include <QStringList>

// The header's extern declaration must come first, since a const array at namespace scope would
// otherwise be local to this file. Rows are in plain character order, where capitals sort before
// the underscore, so WeightIs... stands before Weight_.... An extra row would not compile; a
// missing one would leave a last row of null pointers. A combo box value is the zero-based
// position in its item list: SamplingMethod "3" picks the fourth item, and getSamples() compares
// that number, so reordering the items changes the method that runs.
const QTOMParameterRow kQTOMNNLSParameters[27] = {
    {"AngleLimit", "Int", "LineEdit", "70", "[60,90]", "Angle limit(deg):", "0"},
    {"AutoFluore", "Bool", "CheckBox", "0", "[0, 1]", "Background:", "0"},
    {"CorrThresh", "Double", "LineEdit", "0.8", "[-1,1]", "Corr Thresh:", "0"},
    {"Damp1st", "Double", "LineEdit", "5", "[1e-5,1e10]", "1stD Damp Factor:", "0"},
    {"DampReduce", "Double", "LineEdit", "100", "[0,10000]", "Damping reduce:", "0"},
    {"DataRange", "QString", "ComboBox", "1", "[Top+Side view, Top view, Side view]", "Data range:", "0"},
    {"ExcMethod", "Int", "LineEdit", "0", "[0,1]", "BC Method Exc", "0"},
    {"ExcSkip", "Int", "LineEdit", "1", "[0,20]", "Exc Skip:", "0"},
    {"LCURVE", "Bool", "CheckBox", "0", "[0,1]", "L_Curve:", "0"},
    {"MirrorXOffset", "Double", "LineEdit", "37", "[-100,100]", "Mirror XOffset:", "0"},
    {"NNLSSolver", "QString", "ComboBox", "1", "[new, old]", "NNLS solver:", "0"},
    {"NRefine", "Int", "LineEdit", "3", "[1,3]", "N Refine", "0"},
    {"NumSamples", "Int", "LineEdit", "400", "[30,1000]", "# of samples:", "0"},
    {"ReuseSamples", "Bool", "CheckBox", "0", "[0,1]", "Reuse Samples:", "0"},
    {"SamplingMethod", "QString", "ComboBox", "3", "[Uniform, IntensityWeighted, VorGeometric, 4.1]", "Sampling method:", "0"},
    {"ShowOnlySampled", "Bool", "CheckBox", "0", "[0,1]", "Show samples:", "0"},
    {"StartVsize", "Double", "LineEdit", "5", "[1,10]", "Starting voxel size:", "0"},
    {"TransMethod", "Int", "LineEdit", "3", "[0,3]", "BC Method Trans", "0"},
    {"WeightIsAppliedToRecon", "Bool", "CheckBox", "1", "[0,1]", "Apply Weight:", "0"},
    {"WeightIsCalculatedByNormalizedFLTR", "Bool", "CheckBox", "0", "[0,1]", "Normalize Input Signal:", "0"},
    {"WeightIsNormalizedByEachImage", "Bool", "CheckBox", "1", "[0,1]", "Normalize Weight For Each Image:", "0"},
    {"Weight_CountLowbound", "Double", "LineEdit", "50", "[0.0,10000]", "Weight Mimimum (Count):", "0"},
    {"Weight_HighTopValueValidation_Percent", "Double", "LineEdit", "5", "[0.0,100]", "Top Value Validation Percent(%):", "0"},
    {"Weight_SATURATIONCUT_Percent", "Double", "LineEdit", "15", "[0.0,100]", "Saturation Cut (%):", "0"},
    {"Weight_START_Percent", "Double", "LineEdit", "0.1", "[0.0,100]", "Weight Start (%):", "0"},
    {"Weight_STOP_Percent", "Double", "LineEdit", "10", "[0.0,100]", "Weight End (%):", "0"},
    {"Weight_Value_Minimum", "Double", "LineEdit", "0.1", "[0.0,1]", "Minimum Weight Value:", "0"},
};
