#pragma once
/// \brief The skin's implicit polynomial for an organ atlas, computed on a worker thread.
///
/// `CMouseAtlasMeshCoeffThread` runs the fit on a skin `C3DMesh`: the mesh is cleaned, closed,
/// voxelised in three orientations and rebuilt, an 84-term polynomial of degree 6 is fitted to it
/// as a signed-distance-like function (0 on the skin), and the skin mesh is replaced by the tiled
/// zero set of that polynomial. The caller starts the thread, waits for it to finish and only then
/// reads the results. The skin mesh is changed only by the worker while it runs. A fit whose normal
/// matrix is singular, an empty voxel body, or any exception of the toolkit fails the run: one
/// error entry in the activity log and `getResult` false.

#include <QPointer>
#include <QString>
#include <QThread>

#include <vector>

class C3DMesh;
class CAutoProgressUpdate;
namespace IA3D {
class mesh;
}

class CMouseAtlasMeshCoeffThread : public QThread {
public:
    explicit CMouseAtlasMeshCoeffThread(C3DMesh* pMesh);
    ~CMouseAtlasMeshCoeffThread() override;

    void setProgressUpdateThread(CAutoProgressUpdate* pThread) { m_pProgressThread = pThread; }
    /// With a progress thread: shows the text on it and posts it to the activity log.
    void setStatus(const QString& strStatus);
    bool getResult() const { return m_bResult; }
    std::vector<double> getAdjustVector() const { return m_vAdjustVector; }
    std::vector<double> getPolynomialVector() const { return m_vPolynomialVector; }
    C3DMesh* getPolynomialMesh() const { return m_pMesh; }

protected:
    void run() override;

private:
    CAutoProgressUpdate* m_pProgressThread = nullptr;
    QPointer<C3DMesh> m_pMesh;
    std::vector<double> m_vAdjustVector;
    std::vector<double> m_vPolynomialVector;
    bool m_bResult = false;
};

/// The polynomial fit on a toolkit mesh.
class CMouseAtlasFindPolynomial {
public:
    virtual ~CMouseAtlasFindPolynomial() = default;
    /// Replaces \a oMesh by the tiled zero set; throws on an empty voxel body or a singular fit.
    bool MakeSkinPolynomialFit(CMouseAtlasMeshCoeffThread* pThread, IA3D::mesh& oMesh, std::vector<double>& vCoeffs,
                               std::vector<double>& vAdjust);
    /// Replaces \a oMesh by its closed rebuild and sets the sampling step; throws -1 on an empty pass.
    void GetErodedMesh(IA3D::mesh& oMesh);
    double step() const { return m_dStep; }

private:
    double m_dStep = 1.0;
};

/// The fit on a scene mesh: converted to the toolkit and back.
class CMouseAtlasFitImport {
public:
    CMouseAtlasFitImport();
    virtual ~CMouseAtlasFitImport();
    bool MakeSkinPolynomialFit(CMouseAtlasMeshCoeffThread* pThread, C3DMesh& oSkin, std::vector<double>& vCoeffs,
                               std::vector<double>& vAdjust);

private:
    CMouseAtlasFindPolynomial* m_pFindPolynomial = nullptr;
};
