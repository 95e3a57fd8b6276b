#!/usr/bin/env python3
"""Writes the text tables of the default optical data library.

Each table is computed here from published parameters (chromophore spectra, scattering power laws,
emission peaks and widths, half-lives) and written in the library's text formats, one folder per
container: Optical_Spectral/, FilterSpectra/, ColorSensor/, AutoFluore/. The build packs each folder
into a container with tools/hxdatapack. Every table names its sources in its comment lines.

Run it from anywhere: python3 data/opticaldata/make_tables.py
The tables are committed; run this only to change them. Output is plain 7-bit ASCII.
"""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# ------------------------------------------------------------------------------------------------
# Chromophores, 500-850 nm in 10 nm steps

WAVELENGTHS_TISSUE = list(range(500, 851, 10))

# Molar extinction coefficients of oxy- and deoxyhaemoglobin, cm-1/M, compiled by S. Prahl (Oregon
# Medical Laser Center, 1999) from W. B. Gratzer and N. Kollias.
HB = {
    500: (20932.8, 20862.0), 510: (20035.2, 25773.6), 520: (24202.4, 31589.6),
    530: (39956.8, 39036.4), 540: (53236.0, 46592.0), 550: (43016.0, 53412.0),
    560: (32613.2, 53788.0), 570: (44496.0, 45072.0), 580: (50104.0, 37020.0),
    590: (14400.8, 28324.4), 600: (3200.0, 14677.2), 610: (1506.0, 9443.6),
    620: (942.0, 6509.6), 630: (610.0, 5148.8), 640: (442.0, 4345.2),
    650: (368.0, 3750.1), 660: (319.6, 3226.6), 670: (294.0, 2795.1),
    680: (277.6, 2407.9), 690: (276.0, 2052.0), 700: (290.0, 1794.3),
    710: (314.0, 1540.5), 720: (348.0, 1325.9), 730: (390.0, 1102.2),
    740: (446.0, 1115.9), 750: (518.0, 1405.2), 760: (586.0, 1548.5),
    770: (650.0, 1311.9), 780: (710.0, 1075.4), 790: (756.0, 918.6),
    800: (816.0, 761.7), 810: (864.0, 717.1), 820: (916.0, 693.8),
    830: (974.0, 693.0), 840: (1022.0, 692.4), 850: (1058.0, 691.3),
}

# Absorption coefficient of pure water, cm-1: Pope and Fry (1997) below 700 nm, Hale and Querry
# (1973) above.
WATER = {
    500: 0.000204, 510: 0.000325, 520: 0.000447, 530: 0.000509, 540: 0.000570, 550: 0.000565,
    560: 0.000619, 570: 0.000695, 580: 0.000896, 590: 0.001351, 600: 0.002224, 610: 0.002644,
    620: 0.002755, 630: 0.002916, 640: 0.003108, 650: 0.003400, 660: 0.004100, 670: 0.004390,
    680: 0.004650, 690: 0.005160, 700: 0.006240, 710: 0.008270, 720: 0.011700, 730: 0.016800,
    740: 0.026000, 750: 0.026100, 760: 0.025600, 770: 0.024000, 780: 0.022700, 790: 0.021100,
    800: 0.019600, 810: 0.020000, 820: 0.024600, 830: 0.029700, 840: 0.036300, 850: 0.043300,
}

# Whole blood: 150 g/L haemoglobin of molar mass 64500 g/mol.
HB_MOLAR = 150.0 / 64500.0

CHROMOPHORE_SOURCES = [
    "Haemoglobin: molar extinction compiled by S. Prahl, Oregon Medical Laser Center (1999), from",
    "  W. B. Gratzer and N. Kollias; whole blood taken as 150 g/L haemoglobin (64500 g/mol),",
    "  mua = 2.303 * extinction * concentration.",
    "Water: R. M. Pope, E. S. Fry, Appl. Opt. 36:8710 (1997) below 700 nm; G. M. Hale,",
    "  M. R. Querry, Appl. Opt. 12:555 (1973) above.",
    "Lipid absorption (below 0.01 1/cm over this range) is neglected.",
]

REVIEW = ("S. L. Jacques, Optical properties of biological tissues: a review, "
          "Phys. Med. Biol. 58:R37-R61 (2013).")
ALEXANDRAKIS = ("G. Alexandrakis, F. R. Rannou, A. F. Chatziioannou, Tomographic bioluminescence imaging "
                "by use of a combined optical-PET (OPET) system: a computer simulation feasibility study, "
                "Phys. Med. Biol. 50:4225-4241 (2005).")


def wrap(text, width=92, indent="  "):
    """Splits a long comment text into lines of at most width characters."""
    words = text.split()
    lines, line = [], ""
    for w in words:
        if line and len(line) + 1 + len(w) > width:
            lines.append(line)
            line = indent + w
        else:
            line = (line + " " + w) if line else w
    if line:
        lines.append(line)
    return lines


def tissue_table(t):
    rows = []
    for wl in WAVELENGTHS_TISSUE:
        oxy, deoxy = HB[wl]
        mua_blood = 2.303 * HB_MOLAR * (t["S"] * oxy + (1.0 - t["S"]) * deoxy)
        mua = t["B"] * mua_blood + t["W"] * WATER[wl]
        if t["scatter"] == "power_nm_mm":
            musp = 10.0 * t["a"] * wl ** (-t["b"])           # a*lambda^-b in 1/mm, to 1/cm
        elif t["scatter"] == "power_500_cm":
            musp = t["a"] * (wl / 500.0) ** (-t["b"])        # a'*(lambda/500 nm)^-b in 1/cm
        else:
            raise ValueError(t["scatter"])
        rows.append((wl, mua, 0.1 * mua, musp, 0.1 * musp))
    return rows


def write_tissue(folder, t):
    lines = ["# %s: optical properties for diffuse-light modelling, 500-850 nm." % t["title"]]
    lines.append("#")
    lines.append("# Absorption: mua = B*(S*mua_HbO2 + (1-S)*mua_Hb) + W*mua_water with blood volume fraction")
    lines.append("#   B = %g, oxygen saturation S = %g, water fraction W = %g." % (t["B"], t["S"], t["W"]))
    for s in CHROMOPHORE_SOURCES:
        lines.append("# " + s)
    if t["scatter"] == "power_nm_mm":
        lines.append("# Reduced scattering: mus' = a * lambda^-b (lambda in nm, mus' in 1/mm, listed in 1/cm)")
        lines.append("#   with a = %g, b = %g." % (t["a"], t["b"]))
    else:
        lines.append("# Reduced scattering: mus' = a' * (lambda / 500 nm)^-b with a' = %g 1/cm, b = %g."
                     % (t["a"], t["b"]))
    for s in t["sources"]:
        for k, part in enumerate(wrap(s, 90)):
            lines.append("# " + (part if k == 0 else part))
    lines.append("# Index of refraction: %s" % t["n_source"])
    lines.append("# The parameters are representative values taken from the published fits and rounded;")
    lines.append("# check them against the originals before relying on them quantitatively.")
    lines.append("# Uncertainty columns: nominal 10 % of the value, not measured.")
    lines.append("# mueff and its uncertainty are computed by the reader from these columns.")
    lines.append("Index of refraction: %.2f" % t["n"])
    lines.append("Wavelength(nm) mua(1/cm) sigmua(1/cm) mus'(1/cm) sigmus'(1/cm)")
    for wl, mua, smua, musp, smusp in tissue_table(t):
        lines.append("%d %.4g %.2g %.4g %.2g" % (wl, mua, smua, musp, smusp))
    write(folder, "OptProp-%s.txt" % t["name"], lines)


# The index of refraction of soft tissue and fat, and the tissues whose blood, water and scattering
# all come from the mouse fits.
BOLIN = "(F. P. Bolin et al., Appl. Opt. 28:2297 (1989))."
SOFT_TISSUE_INDEX = "%.2f, soft tissue " + BOLIN
ALEXANDRAKIS_FIT = ["Blood, water and scattering parameters: " + ALEXANDRAKIS]

TISSUES = [
    dict(name="Muscle", title="Mouse muscle (listed to users as Mouse Tissue)", B=0.07, S=0.8, W=0.5,
         scatter="power_nm_mm", a=4.0e7, b=2.82, n=1.37,
         n_source=SOFT_TISSUE_INDEX % 1.37, sources=ALEXANDRAKIS_FIT),
    dict(name="Liver", title="Mouse liver", B=0.3, S=0.75, W=0.7,
         scatter="power_nm_mm", a=629.0, b=1.05, n=1.37,
         n_source=SOFT_TISSUE_INDEX % 1.37, sources=ALEXANDRAKIS_FIT),
    dict(name="Kidney", title="Mouse kidney", B=0.056, S=0.75, W=0.8,
         scatter="power_nm_mm", a=41700.0, b=1.51, n=1.37,
         n_source=SOFT_TISSUE_INDEX % 1.37, sources=ALEXANDRAKIS_FIT),
    dict(name="Lung", title="Mouse lung", B=0.15, S=0.85, W=0.85,
         scatter="power_nm_mm", a=68.4, b=0.53, n=1.37,
         n_source=SOFT_TISSUE_INDEX % 1.37, sources=ALEXANDRAKIS_FIT),
    dict(name="Stomach", title="Mouse stomach", B=0.012, S=0.7, W=0.6,
         scatter="power_nm_mm", a=792.0, b=0.97, n=1.37,
         n_source=SOFT_TISSUE_INDEX % 1.37, sources=ALEXANDRAKIS_FIT),
    dict(name="Adipose", title="Mouse adipose tissue", B=0.0033, S=0.7, W=0.5,
         scatter="power_nm_mm", a=38.0, b=0.53, n=1.46,
         n_source="1.46, fat " + BOLIN, sources=ALEXANDRAKIS_FIT),
    dict(name="Bone", title="Mouse bone", B=0.049, S=0.8, W=0.15,
         scatter="power_nm_mm", a=35600.0, b=1.47, n=1.55,
         n_source="1.55, estimated from hydroxyapatite (1.63) and collagen (1.43) in bone's proportions.",
         sources=ALEXANDRAKIS_FIT),
    dict(name="Heart", title="Mouse heart", B=0.056, S=0.75, W=0.8,
         scatter="power_500_cm", a=18.9, b=1.286, n=1.38,
         n_source=SOFT_TISSUE_INDEX % 1.38,
         sources=["Blood and water fractions assumed equal to the kidney's values of " + ALEXANDRAKIS,
                  "Scattering: the fit for other soft tissues of " + REVIEW]),
    dict(name="Brain", title="Mouse brain", B=0.045, S=0.65, W=0.78,
         scatter="power_500_cm", a=24.2, b=1.611, n=1.36,
         n_source="1.36 (J. Binding et al., Opt. Express 19:4833 (2011)).",
         sources=["Scattering: the fit for brain of " + REVIEW,
                  "Blood volume 4.5 % and oxygen saturation 65 % assumed, typical of cortex."]),
    dict(name="Skin", title="Mouse skin (hairless, unpigmented)", B=0.02, S=0.7, W=0.65,
         scatter="power_500_cm", a=46.0, b=1.421, n=1.41,
         n_source="1.41 (H. Ding et al., Phys. Med. Biol. 51:1479 (2006)).",
         sources=["Scattering: the fit for skin of " + REVIEW,
                  "No melanin (albino or nude mice); blood and water fractions assumed, typical of dermis."]),
]

# Solid polyurethane phantoms with titanium dioxide scatterer and a dye absorber, as used for
# calibrating small-animal imagers. Both phantom models share one material.
PHANTOM_SOURCES = [
    "T. Moffitt, Y.-C. Chen, S. A. Prahl, Preparation and characterization of polyurethane optical "
    "phantoms, J. Biomed. Opt. 11:041103 (2006).",
    "B. W. Pogue, M. S. Patterson, Review of tissue simulating phantoms for optical spectroscopy, imaging "
    "and dosimetry, J. Biomed. Opt. 11:041102 (2006).",
]


def write_phantom(folder, name, title):
    lines = ["# %s: solid polyurethane tissue phantom, 500-850 nm." % title,
             "#",
             "# Material of tissue-like optical properties: polyurethane resin with titanium dioxide",
             "# scatterer and a broadband dye absorber. Representative values for such phantoms:",
             "#   mus' = 10 * (lambda / 660 nm)^-1.1 1/cm (TiO2 scattering power law),",
             "#   mua = 0.08 + 0.25 * exp(-(lambda - 500 nm) / 60 nm) 1/cm (dye plus the resin's blue absorption).",
             "# Sources:"]
    for s in PHANTOM_SOURCES:
        lines.extend("#   " + part for part in wrap(s, 88))
    lines += ["# Index of refraction of polyurethane 1.50 (Moffitt et al. 2006).",
              "# Uncertainty columns: nominal 10 % of the value, not measured.",
              "Index of refraction: 1.50",
              "Wavelength(nm) mua(1/cm) sigmua(1/cm) mus'(1/cm) sigmus'(1/cm)"]
    for wl in WAVELENGTHS_TISSUE:
        musp = 10.0 * (wl / 660.0) ** (-1.1)
        mua = 0.08 + 0.25 * math.exp(-(wl - 500.0) / 60.0)
        lines.append("%d %.4g %.2g %.4g %.2g" % (wl, mua, 0.1 * mua, musp, 0.1 * musp))
    write(folder, "OptProp-%s.txt" % name, lines)


# ------------------------------------------------------------------------------------------------
# Spectra, 400-900 nm in 1 nm steps

WAVELENGTHS_SPECTRA = list(range(400, 901))


def asym_gauss(wl, peak, left_hw, right_hw):
    """Gaussian with different half widths at half maximum on the blue and red sides; peak = 1."""
    hw = left_hw if wl < peak else right_hw
    return math.exp(-math.log(2.0) * ((wl - peak) / hw) ** 2)


def spectrum_lines(header, values):
    lines = ["# " + h if h else "#" for h in header]
    lines.append("# Wavelength(nm) Intensity")
    top = max(values)
    for wl, v in zip(WAVELENGTHS_SPECTRA, values):
        lines.append("%d %.6f" % (wl, v / top))
    return lines


# name, description, (peak, blue HWHM, red HWHM), source
REPORTERS = [
    ("Firefly", "Firefly luciferase (FLuc, Photinus pyralis, luc2) in mammalian cells at 37 C",
     (612, 45, 55),
     "H. Zhao, T. C. Doyle, O. Coquoz, F. Kalish, B. W. Rice, C. H. Contag, Emission spectra of "
     "bioluminescent reporters and interaction with mammalian tissue determine the sensitivity of "
     "detection in vivo, J. Biomed. Opt. 10:041210 (2005): peak 612 nm at 37 C."),
    ("Firefly 25C", "Firefly luciferase (FLuc) in vitro at 25 C",
     (560, 30, 50),
     "H. H. Seliger, W. D. McElroy, Arch. Biochem. Biophys. 88:136 (1960); Zhao et al., J. Biomed. Opt. "
     "10:041210 (2005): peak about 560 nm at room temperature, red shoulder."),
    ("Click Beetle Red", "Click beetle red luciferase (CBRluc) at 37 C",
     (615, 40, 45),
     "Zhao et al., J. Biomed. Opt. 10:041210 (2005): peak 615 nm at 37 C."),
    ("Click Beetle Green", "Click beetle green luciferase (CBG68luc) at 37 C",
     (537, 35, 42),
     "Zhao et al., J. Biomed. Opt. 10:041210 (2005): peak 537 nm at 37 C."),
    ("Renilla", "Renilla luciferase (hRluc) with coelenterazine",
     (481, 35, 50),
     "Zhao et al., J. Biomed. Opt. 10:041210 (2005): peak 481 nm."),
    ("Gaussia", "Gaussia luciferase (Gluc) with coelenterazine",
     (480, 30, 45),
     "B. A. Tannous et al., Codon-optimized Gaussia luciferase cDNA for mammalian gene expression in "
     "culture and in vivo, Mol. Ther. 11:435 (2005): peak 480 nm."),
    ("NanoLuc", "NanoLuc luciferase (Nluc) with furimazine",
     (460, 25, 40),
     "M. P. Hall et al., Engineered luciferase reporter from a deep sea shrimp utilizing a novel "
     "imidazopyrazinone substrate, ACS Chem. Biol. 7:1848 (2012): peak 460 nm."),
    ("Bacterial Lux", "Bacterial luciferase (Photorhabdus luminescens luxCDABE)",
     (490, 30, 45),
     "E. A. Meighen, Molecular biology of bacterial bioluminescence, Microbiol. Rev. 55:123 (1991): "
     "peak about 490 nm."),
    ("Akaluc", "Akaluc with AkaLumine-HCl",
     (650, 40, 55),
     "S. Iwano et al., Single-cell bioluminescence imaging of deep tissue in freely moving animals, "
     "Science 359:935 (2018): peak about 650 nm."),
    ("RLuc8.6-535", "Red-shifted Renilla luciferase RLuc8.6-535",
     (535, 35, 45),
     "A. M. Loening, A. M. Wu, S. S. Gambhir, Red-shifted Renilla reniformis luciferase variants for "
     "imaging in living subjects, Nat. Methods 4:641 (2007): peak 535 nm."),
]

SHAPE_NOTE = ("Shape: asymmetric Gaussian built from the published peak and approximate widths (only "
              "peak and width are taken from the source), half widths at half maximum %d nm on the "
              "blue side and %d nm on the red side. Intensity relative to the peak.")

# name, description, excitation (peak, blue HWHM, red HWHM), emission (peak, blue, red), source
FLUOROPHORES = [
    ("eGFP", "Enhanced green fluorescent protein", (488, 30, 10), (507, 10, 25),
     "B. P. Cormack, R. H. Valdivia, S. Falkow, Gene 173:33 (1996); G. H. Patterson et al., J. Cell Sci. "
     "114:837 (2001): excitation 488 nm, emission 507 nm."),
    ("EYFP", "Enhanced yellow fluorescent protein", (513, 25, 10), (527, 10, 22),
     "M. Ormo et al., Science 273:1392 (1996): excitation 513 nm, emission 527 nm."),
    ("DsRed", "DsRed", (558, 30, 12), (583, 10, 25),
     "G. S. Baird, D. A. Zacharias, R. Y. Tsien, PNAS 97:11984 (2000): excitation 558 nm, emission 583 nm."),
    ("tdTomato", "tdTomato", (554, 30, 14), (581, 12, 28),
     "N. C. Shaner et al., Nat. Biotechnol. 22:1567 (2004): excitation 554 nm, emission 581 nm."),
    ("mCherry", "mCherry", (587, 35, 14), (610, 15, 35),
     "N. C. Shaner et al., Nat. Biotechnol. 22:1567 (2004): excitation 587 nm, emission 610 nm."),
    ("mKate2", "mKate2", (588, 35, 16), (633, 18, 35),
     "D. Shcherbo et al., Biochem. J. 418:567 (2009): excitation 588 nm, emission 633 nm."),
    ("mPlum", "mPlum", (590, 35, 18), (649, 20, 35),
     "L. Wang et al., PNAS 101:16745 (2004): excitation 590 nm, emission 649 nm."),
    ("iRFP713", "Near-infrared fluorescent protein iRFP (iRFP713)", (690, 35, 14), (713, 12, 30),
     "G. S. Filonov et al., Nat. Biotechnol. 29:757 (2011): excitation 690 nm, emission 713 nm."),
    ("iRFP720", "Near-infrared fluorescent protein iRFP720", (702, 35, 14), (720, 12, 30),
     "D. M. Shcherbakova, V. V. Verkhusha, Nat. Methods 10:751 (2013): excitation 702 nm, emission 720 nm."),
    ("Fluorescein", "Fluorescein (FITC conjugates)", (494, 25, 10), (521, 12, 25),
     "R. Sjoback, J. Nygren, M. Kubista, Spectrochim. Acta A 51:L7 (1995): excitation 494 nm, emission 521 nm."),
    ("TexasRed", "Texas Red", (595, 30, 12), (615, 12, 25),
     "J. A. Titus et al., J. Immunol. Methods 50:193 (1982): excitation 595 nm, emission 615 nm."),
    ("Cy3", "Cyanine dye Cy3", (550, 25, 10), (570, 10, 22),
     "R. B. Mujumdar et al., Bioconjugate Chem. 4:105 (1993): excitation 550 nm, emission 570 nm."),
    ("Cy5", "Cyanine dye Cy5", (649, 30, 10), (670, 10, 22),
     "R. B. Mujumdar et al., Bioconjugate Chem. 4:105 (1993): excitation 649 nm, emission 670 nm."),
    ("Cy5.5", "Cyanine dye Cy5.5", (675, 30, 10), (694, 10, 24),
     "R. B. Mujumdar et al., Bioconjugate Chem. 7:356 (1996): excitation 675 nm, emission 694 nm."),
    ("Cy7", "Cyanine dye Cy7", (743, 30, 10), (767, 10, 25),
     "The maker's published data for Cy7: excitation 743 nm, emission 767 nm."),
    ("AlexaFluor680", "Alexa Fluor 680", (679, 30, 10), (702, 10, 24),
     "The maker's published data for Alexa Fluor 680: excitation 679 nm, emission 702 nm."),
    ("AlexaFluor750", "Alexa Fluor 750", (749, 30, 10), (775, 10, 25),
     "The maker's published data for Alexa Fluor 750: excitation 749 nm, emission 775 nm."),
    ("IRDye800CW", "IRDye 800CW", (774, 30, 10), (789, 10, 24),
     "The maker's published data for IRDye 800CW: excitation 774 nm, emission 789 nm; used in vivo in "
     "M. V. Marshall et al., Mol. Imaging Biol. 12:583 (2010)."),
    ("ICG", "Indocyanine green in plasma", (800, 35, 12), (830, 12, 30),
     "M. L. Landsman et al., J. Appl. Physiol. 40:575 (1976): absorption peak about 800 nm in plasma; "
     "emission about 830 nm."),
    ("DiR", "Carbocyanine membrane dye DiR", (750, 30, 10), (780, 10, 25),
     "The maker's published data for DiR (DiIC18(7)): excitation 750 nm, emission 780 nm."),
]


def fluorophore_values(spec):
    peak, left, right = spec
    return [asym_gauss(wl, peak, left, right) for wl in WAVELENGTHS_SPECTRA]


# Autofluorescence backgrounds of mice: tissue on an alfalfa-free diet, and chlorophyll from
# standard chow in the gut.
AF_SOURCES = [
    "Y. Inoue, K. Izawa, S. Kiryu, A. Tojo, K. Ohtomo, Diet and abdominal autofluorescence detected",
    "  by in vivo fluorescence imaging of living mice, Mol. Imaging 7:21 (2008).",
    "J. R. Troy, D. Jekic-McMullen, L. Sambucetti, B. Rice, Quantitative comparison of the sensitivity",
    "  of detection of fluorescent and bioluminescent reporters in animal models, Mol. Imaging 3:9 (2004).",
]
CHLOROPHYLL_SOURCE = [
    "Chlorophyll a: H. Du, R. A. Fuh, J. Li, L. A. Corkan, J. S. Lindsey, PhotochemCAD,",
    "  Photochem. Photobiol. 68:141 (1998): absorption 430 and 662 nm, emission 668 nm in solution,",
    "  shifted to about 675 nm for pheophorbides in the gut (Inoue et al. 2008).",
]


def tissue_af_em(wl):
    # Flavin and collagen emission peaking near 520 nm with a long red tail.
    return asym_gauss(wl, 520, 30, 110) + 0.05


def tissue_af_ex(wl):
    # Excitation falls steadily from the blue.
    return math.exp(-(wl - 400.0) / 80.0)


def food_af_em(wl):
    # Chlorophyll/pheophorbide: main band at 675 nm and the vibronic band near 735 nm.
    return asym_gauss(wl, 675, 10, 14) + 0.25 * asym_gauss(wl, 735, 18, 25)


def food_af_ex(wl):
    # Soret band near 415 nm and Q band near 665 nm.
    return asym_gauss(wl, 415, 15, 20) + 0.35 * asym_gauss(wl, 665, 10, 8)


# ------------------------------------------------------------------------------------------------
# Radionuclides: half-lives in minutes from the evaluated nuclear structure data, and the
# Cherenkov emission spectrum.

RADIONUCLIDES = [
    # name, half-life (min), decay, maximum beta energy (MeV)
    ("C-11", 20.364, "beta+", 0.960),
    ("N-13", 9.965, "beta+", 1.199),
    ("O-15", 2.041, "beta+", 1.732),
    ("F-18", 109.77, "beta+", 0.634),
    ("Cu-64", 762.1, "beta+/beta-", 0.653),
    ("Ga-68", 67.71, "beta+", 1.899),
    ("Zr-89", 4704.6, "beta+", 0.902),
    ("Y-90", 3843.0, "beta-", 2.280),
    ("I-124", 6013.4, "beta+", 2.138),
    ("I-131", 11556.3, "beta-", 0.606),
    ("Lu-177", 9571.7, "beta-", 0.498),
    ("P-32", 20545.9, "beta-", 1.711),
]


def write_radionuclides(folder):
    lines = ["# Radionuclides for Cherenkov luminescence imaging: half-lives.",
             "# Half-lives from the evaluated nuclear structure data (ENSDF) as listed by the National",
             "# Nuclear Data Center, Brookhaven National Laboratory (NuDat), converted to minutes.",
             "# Columns: name, half-life (min), decay mode, maximum beta energy (MeV).",
             "# A radionuclide is found by its name anywhere in a line; the second field is the half-life."]
    for name, minutes, decay, energy in RADIONUCLIDES:
        lines.append("%s %s %s %.3f" % (name, repr(minutes), decay, energy))
    write(folder, "RAD-PropTable.txt", lines)
    for name, minutes, decay, energy in RADIONUCLIDES:
        values = [1.0 / (wl * wl) for wl in WAVELENGTHS_SPECTRA]
        header = ["Cherenkov emission of %s (%s, maximum beta energy %.3f MeV)." % (name, decay, energy),
                  "Shape: photons per unit wavelength proportional to 1/lambda^2 (Frank-Tamm), normalised",
                  "  to 1 at 400 nm; the yield per decay, which differs between radionuclides, is not included.",
                  "I. M. Frank, I. E. Tamm, Dokl. Akad. Nauk SSSR 14:109 (1937).",
                  "R. Robertson et al., Optical imaging of Cerenkov light generation from positron-emitting",
                  "  radiotracers, Phys. Med. Biol. 54:N355 (2009)."]
        write(folder, "RAD-Spectrum-%s.txt" % name, spectrum_lines(header, values))


# ------------------------------------------------------------------------------------------------
# Emission filters: ideal band-pass tables at the angles of incidence 0 to 24 degrees.

FILTERS = [("TAVO-%04d" % (198 + k), 500 + 20 * k) for k in range(18)]
ANGLES = list(range(0, 25, 2))
FILTER_WIDTH = 20.0       # nm, full width at half maximum
FILTER_EDGE = 2.0         # nm, width of each linear edge
FILTER_PEAK = 90.0        # percent
EFFECTIVE_INDEX = 2.0     # of the interference stack


def filter_transmission(wl, centre):
    d = abs(wl - centre)
    half = FILTER_WIDTH / 2.0
    if d <= half - FILTER_EDGE / 2.0:
        return FILTER_PEAK
    if d >= half + FILTER_EDGE / 2.0:
        return 0.0
    return FILTER_PEAK * (half + FILTER_EDGE / 2.0 - d) / FILTER_EDGE


def write_filter(folder, part, nominal):
    # The filter reader has no comment lines: the description goes into the header row, whose
    # fields are not numbers. Fields are tab-separated pairs (wavelength, transmission in percent),
    # one pair per angle of incidence.
    header = []
    for k, angle in enumerate(ANGLES):
        if k == 0:
            header.append("%s ideal band-pass %d/%d nm, %d %% peak, trapezoid with %g nm edges; centre at "
                          "angle t: %d*sqrt(1-(sin(t)/%.1f)^2) (H. A. Macleod, Thin-Film Optical Filters, "
                          "4th ed., CRC Press 2010); wavelength (nm) at %d deg"
                          % (part, nominal, FILTER_WIDTH, FILTER_PEAK, FILTER_EDGE, nominal, EFFECTIVE_INDEX,
                             angle))
        else:
            header.append("wavelength (nm) at %d deg" % angle)
        header.append("transmission (%%) at %d deg" % angle)
    lines = ["\t".join(header)]
    centres = [nominal * math.sqrt(1.0 - (math.sin(math.radians(a)) / EFFECTIVE_INDEX) ** 2) for a in ANGLES]
    for wl in WAVELENGTHS_SPECTRA:
        fields = []
        for c in centres:
            fields.append("%d" % wl)
            fields.append("%.2f" % filter_transmission(wl, c))
        lines.append("\t".join(fields))
    write(folder, "%s.txt" % part, lines)


# ------------------------------------------------------------------------------------------------
# Colour sensors

SENSOR_SOURCE = [
    "Shapes after the measured spectral sensitivities of consumer colour cameras collected by",
    "  J. Jiang, D. Liu, J. Gu, S. Susstrunk, What is the space of spectral sensitivity functions for",
    "  digital color cameras?, IEEE Workshop on Applications of Computer Vision (2013): blue near",
    "  460 nm, green near 535 nm, red near 600 nm. Smooth analytic curves, not one measured camera.",
]


def write_sensor_vis(folder):
    lines = ["# VIS: colour response of a regular camera with an infrared-cut filter, 400-700 nm.",
             "# Rows evenly spaced (2 nm). Columns: wavelength (nm), red, green, blue (relative)."]
    lines += ["# " + s for s in SENSOR_SOURCE]
    for wl in range(400, 701, 2):
        cut = 1.0 if wl <= 650 else math.exp(-((wl - 650.0) / 25.0) ** 2)   # infrared-cut filter edge
        r = (asym_gauss(wl, 600, 30, 40) + 0.06 * asym_gauss(wl, 450, 30, 30)) * cut
        g = asym_gauss(wl, 535, 35, 40) * cut
        b = asym_gauss(wl, 460, 30, 35) * cut
        lines.append("%d %.4f %.4f %.4f" % (wl, r, g, b))
    write(folder, "ColorSensor-VIS.txt", lines)


def write_sensor_nir(folder):
    lines = ["# NIR: colour response of a camera without infrared-cut filter, 400-900 nm, so that",
             "# near-infrared light renders red to purple: the colour-filter dyes of a Bayer sensor pass",
             "# again above about 800 nm, and silicon's response falls towards 900 nm.",
             "# Rows evenly spaced (2 nm). Columns: wavelength (nm), red, green, blue (relative)."]
    lines += ["# " + s for s in SENSOR_SOURCE]
    lines.append("# Near-infrared lobes after the same paper's unfiltered sensor measurements.")
    for wl in range(400, 901, 2):
        silicon = 1.0 if wl <= 650 else max(0.3, 1.0 - 0.7 * (wl - 650.0) / 250.0)
        red_plateau = 0.0 if wl < 600 else (1.0 if wl > 640 else (wl - 600.0) / 40.0)
        r = max(asym_gauss(wl, 600, 30, 40), 0.9 * red_plateau) * silicon
        g = (asym_gauss(wl, 535, 35, 40) + 0.55 / (1.0 + math.exp(-(wl - 810.0) / 15.0))) * silicon
        b = (asym_gauss(wl, 460, 30, 35) + 0.75 / (1.0 + math.exp(-(wl - 790.0) / 15.0))) * silicon
        lines.append("%d %.4f %.4f %.4f" % (wl, r, g, b))
    write(folder, "ColorSensor-NIR.txt", lines)


# ------------------------------------------------------------------------------------------------

def write(folder, name, lines):
    os.makedirs(folder, exist_ok=True)
    text = "\n".join(lines) + "\n"
    text.encode("ascii")  # the library stores tables as plain ASCII text
    with open(os.path.join(folder, name), "w", newline="\n") as f:
        f.write(text)


def main():
    optical = os.path.join(HERE, "Optical_Spectral")
    for t in TISSUES:
        write_tissue(optical, t)
    write_phantom(optical, "DQW-2", "Phantom DQW-2 (listed to users as DHK-2/DQW-2)")
    write_phantom(optical, "DHK-2", "Phantom DHK-2 (read by name; not offered in the tissue list)")

    for name, description, (peak, left, right), source in REPORTERS:
        header = [description + ", bioluminescence emission.", SHAPE_NOTE % (left, right)]
        header = sum((wrap(h, 92) for h in header), [])
        header += wrap("Source: " + source, 92)
        values = [asym_gauss(wl, peak, left, right) for wl in WAVELENGTHS_SPECTRA]
        write(optical, "Spectrum-%s.txt" % name, spectrum_lines(header, values))

    for name, description, ex, em, source in FLUOROPHORES:
        for suffix, spec, kind in (("Ex", ex, "excitation"), ("Em", em, "emission")):
            peak, left, right = spec
            header = ["%s, %s spectrum." % (description, kind), SHAPE_NOTE % (left, right)]
            header = sum((wrap(h, 92) for h in header), [])
            header += wrap("Source: " + source, 92)
            write(optical, "LIB-Spectrum-%s%s.txt" % (name, suffix),
                  spectrum_lines(header, fluorophore_values(spec)))

    af = [("ALFree", "Tissue autofluorescence of mice on an alfalfa-free diet", tissue_af_ex, tissue_af_em,
           ["Broad flavin and collagen background: emission peak near 520 nm with a long red tail and a",
            "  flat floor of 5 %; excitation falling from the blue (1/e per 80 nm)."] + AF_SOURCES),
          ("ALFood", "Autofluorescence of standard (alfalfa-containing) chow in the gut", food_af_ex, food_af_em,
           ["Chlorophyll and pheophorbide: emission band at 675 nm with a vibronic band near 735 nm;",
            "  excitation Soret band near 415 nm and Q band near 665 nm."] + CHLOROPHYLL_SOURCE + AF_SOURCES)]
    for name, description, ex_fn, em_fn, notes in af:
        for suffix, fn, kind in (("Ex", ex_fn, "excitation"), ("Em", em_fn, "emission")):
            header = ["%s, %s spectrum." % (description, kind),
                      "Smooth analytic shape from the published band positions:"] + notes
            values = [fn(wl) for wl in WAVELENGTHS_SPECTRA]
            write(optical, "LIB-Spectrum-%s%s.txt" % (name, suffix), spectrum_lines(header, values))

    write_radionuclides(optical)

    autofluore = os.path.join(HERE, "AutoFluore")
    write(autofluore, "AF-Tissue.txt", spectrum_lines(
        ["Tissue autofluorescence of mice on an alfalfa-free diet, emission spectrum.",
         "Same shape as the library spectrum ALFreeEm:"] + AF_SOURCES,
        [tissue_af_em(wl) for wl in WAVELENGTHS_SPECTRA]))
    write(autofluore, "AF-Food.txt", spectrum_lines(
        ["Chlorophyll autofluorescence of standard chow in the gut, emission spectrum.",
         "Same shape as the library spectrum ALFoodEm:"] + CHLOROPHYLL_SOURCE + AF_SOURCES,
        [food_af_em(wl) for wl in WAVELENGTHS_SPECTRA]))

    filters = os.path.join(HERE, "FilterSpectra")
    for part, nominal in FILTERS:
        write_filter(filters, part, nominal)

    sensors = os.path.join(HERE, "ColorSensor")
    write_sensor_vis(sensors)
    write_sensor_nir(sensors)


if __name__ == "__main__":
    main()
