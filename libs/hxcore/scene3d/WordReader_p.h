#pragma once
// The whitespace-separated words of a text file, read one after the other as numbers in the C
// locale (the mesh and source-volume text files).

#include <QByteArray>
#include <QList>

namespace hxscene {

class WordReader {
public:
    explicit WordReader(const QByteArray& oText)
        : m_lstWords(oText.simplified().split(' '))
    {
        if (m_lstWords.size() == 1 && m_lstWords.first().isEmpty())
            m_lstWords.clear();
    }
    bool atEnd() const { return m_nNext >= m_lstWords.size(); }
    bool readFloat(float& fValue)
    {
        return next(fValue, [](const QByteArray& oWord, bool* pOk) { return oWord.toFloat(pOk); });
    }
    bool readDouble(double& dValue)
    {
        return next(dValue, [](const QByteArray& oWord, bool* pOk) { return oWord.toDouble(pOk); });
    }
    bool readLong(long long& nValue)
    {
        return next(nValue, [](const QByteArray& oWord, bool* pOk) { return oWord.toLongLong(pOk); });
    }

private:
    template <typename T, typename Convert>
    bool next(T& value, Convert convert)
    {
        if (atEnd())
            return false;
        bool bOk = false;
        value = convert(m_lstWords.at(m_nNext++), &bOk);
        return bOk;
    }

    QList<QByteArray> m_lstWords;
    int m_nNext = 0;
};

} // namespace hxscene
