#include "hxrecon3d/solver/ReconstructionBase.h"

#include "hxmeshvolume/mesh/mesh_utils.h"

#include <cmath>

ReconstructionBase::ReconstructionBase(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_pWorkingList(std::make_unique<QList<int>>())
{
}

ReconstructionBase::~ReconstructionBase()
{
    // The base's own release step; a widget's override has already run in its own destructor.
    ReconstructionBase::freeMemory();
}

ESTATUS ReconstructionBase::reconstruct(std::vector<std::vector<float>>&, std::vector<std::vector<float>>&,
                                        CHXSSequenceWindow*)
{
    return HXS_NO_PROBLEM;
}

ESTATUS ReconstructionBase::reconstruct(std::vector<std::vector<float>>&, CHXSSequenceWindow*)
{
    return HXS_NO_PROBLEM;
}

void ReconstructionBase::update3Dview(CHXSSequenceWindow*)
{
    // The base shows nothing; solver widgets override this to present their result.
}

bool ReconstructionBase::setupGUIParamsters()
{
    return true;
}

void ReconstructionBase::getResultsOutput(QStringList&, QStringList&)
{
    // The base has no result figures; solver widgets override this.
}

void ReconstructionBase::saveAnalysisParamsToXML(CPLXMLWriter*, const QString&)
{
    // The base has no parameters of its own to save.
}

bool ReconstructionBase::readAnalysisParamsFromXML(CPLXMLReader*, const QString&)
{
    return true;
}

void ReconstructionBase::setMappingImageType(EDISPLAYUNIT unit)
{
    m_oSelectedSeqInfo.m_iUnit = unit;
}

void ReconstructionBase::generateVerticeIndexByAnglelimitsofSimulation(std::vector<double>& angles,
                                                                      std::vector<char>& marks, double limit)
{
    std::fill(marks.begin(), marks.end(), 0);
    if (angles.empty())
        return;
    const double c = limit == 90.0 ? 0.0 : std::cos(limit * M_PI / 180.0);
    const IA3D::mesh_utils utils(m_oIAMesh);
    const double shelf = m_oSelectedSeqInfo.m_fShelfDistance;
    for (const double angle : angles) {
        IA3D::mesh_utils::viewinfo view;
        view.orthographic = true;
        view.angle = angle;
        view.projection_distance = shelf;
        view.field_of_view = m_oSelectedSeqInfo.m_fFieldOfView;
        view.reference_height = 0.0;
        view.camera_height = 0.0;
        view.resolution = 960;
        const auto heightMap = utils.calculate_height_map(view);
        const std::vector<uint64_t> visible = utils.get_visible_points(heightMap, view);
        for (const uint64_t v : visible) {
            if (v >= marks.size())
                continue;
            if (c <= 0.0) {
                marks[v] = 1;
                continue;
            }
            const IA3D::mesh::_Point& p = m_oIAMesh.points[v];
            double ux = -p.x;
            double uy = -p.y;
            double uz = shelf;
            const double len = std::sqrt(ux * ux + uy * uy + uz * uz);
            if (len <= 0.0)
                continue;
            ux /= len;
            uy /= len;
            uz /= len;
            const IA3D::mesh::_Vector& n = m_oIAMesh.point_normals[v];
            if (-(ux * n.x + uy * n.y + uz * n.z) >= c)
                marks[v] = 1;
        }
    }
}

void ReconstructionBase::getNumberofSampleNodeFromImage(std::vector<int>&)
{
    // Only the solver widgets that sample by image count override this.
}

void ReconstructionBase::setSideViewsEnabled(bool)
{
    // The base has no side-view controls.
}

void ReconstructionBase::freeMemory()
{
    // The base keeps no per-run allocations; its members are released with it.
}
