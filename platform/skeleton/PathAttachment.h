#pragma once

#include "platform/skeleton/VertexAttachment.h"

#include <vector>

namespace engine
{

// A path of cubic Bezier curves that path constraints move bones along; never drawn. Its vertices come
// in threes: the handle before a point, the point, the handle after it. An open path of n threes has
// n - 1 curves (the first handle and the last go unused); a closed one n, the last curve running back to
// the first point.
class PathAttachment : public VertexAttachment
{
public:
    explicit PathAttachment(const std::string& name);

    bool isClosed() const { return m_isClosed; }
    // Positions measured along the true arc (true) or along each curve's parameter (false).
    bool isConstantSpeed() const { return m_isConstantSpeed; }
    // The length of the path up to the end of each curve, as the file gives it (skeleton units).
    const std::vector<float>& getLengths() const { return m_lengths; }
    void setShape(bool isClosed, bool isConstantSpeed, std::vector<float> lengths);

private:
    bool m_isClosed = false;
    bool m_isConstantSpeed = true;
    std::vector<float> m_lengths;
};

} // namespace engine
