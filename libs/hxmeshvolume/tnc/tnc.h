#pragma once
/// \brief A bound-constrained truncated-Newton minimiser of a smooth function of n variables
/// (version "1.2.5" of the method): a conjugate-gradient inner solve with finite-difference
/// Hessian-vector products, a line search, and the bounds kept by an active set with a projected
/// gradient. Exported under plain C names.

#include "hxmeshvolume_export.h"

extern "C" {

/// Stores f(x) in *f and the gradient in g; returns 0 to go on, anything else to stop.
typedef int tnc_function(double x[], double* f, double g[], void* state);

enum {
    TNC_MSG_NONE = 0,
    TNC_MSG_ITER = 1,
    TNC_MSG_INFO = 2,
    TNC_MSG_VERS = 4,
    TNC_MSG_EXIT = 8,
    TNC_MSG_ALL = 15
};

enum {
    TNC_ENOMEM = -3,
    TNC_EINVAL = -2,
    TNC_INFEASIBLE = -1,
    TNC_LOCALMINIMUM = 0,
    TNC_FCONVERGED = 1,
    TNC_MAXFUN = 2,
    TNC_LSFAIL = 3,
    TNC_CONSTANT = 4,
    TNC_NOPROGRESS = 5,
    TNC_USERABORT = 6
};

/// The texts of the return codes, indexed by code + 3.
HXMESHVOLUME_EXPORT extern const char* const tnc_rc_string[10];

HXMESHVOLUME_EXPORT int tnc(int n, double x[], double* f, double g[], tnc_function* function, void* state,
                            double low[], double up[], double scale[], int messages, int maxCGit, int maxnfeval,
                            double eta, double stepmx, double accuracy, double fmin, double ftol, double rescale,
                            int* nfeval);
}
