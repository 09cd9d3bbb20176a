/*
 * Tracks which shape lies on which cell of a rectangular grid and shows a coloured sprite on the
 * cells under a shape. A shape supplies the world points of its cells; getCell turns them into
 * column and row, and the fit test, the map update and the hints all build on that. The cells of
 * the last update and of the last hint are stored in the shape itself, so the grid can undo its
 * earlier marks after the shape has moved. The test changes nothing in the map and updateMap
 * writes without asking, so a caller tests the spot first.
 */
#include "game/minigames/barbecue/P003Grid.h"

#include "framework/nodes/VKSprite.h"
#include "game/minigames/barbecue/P003Shape.h"
#include "platform/base/Color.h"
#include "platform/log/Log.h"
#include "platform/nodes/DrawNode.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

const char* const kLogTag = "P003Grid";

// Replaces the text from `from` on by `to` when the name holds `from`; answers whether it did.
bool replaceTail(std::string& name, const std::string& from, const std::string& to)
{
    const size_t at = name.find(from);
    if (at == std::string::npos)
        return false;
    name = name.substr(0, at) + to;
    return true;
}

bool containsCell(const std::vector<P003Grid::P003Vec2>& cells, const P003Grid::P003Vec2& cell)
{
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

} // namespace

// The grid comes back autoreleased, so a caller who keeps it has to retain it or add it to a
// parent.
P003Grid* P003Grid::create(int columns, int rows, float cellSize)
{
    auto* grid = new P003Grid();
    if (!grid->init(columns, rows, cellSize))
    {
        grid->release();
        return nullptr;
    }
    grid->autorelease();
    return grid;
}

bool P003Grid::init(int columns, int rows, float cellSize)
{
    if (!Node::init())
        return false;
    // getCell divides by the cell size, so zero, negative and NaN sizes are refused before the
    // tables are built.
    if (columns < 1 || rows < 1 || !(cellSize > 0.0f))
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "create: bad grid %d x %d, cell %g", columns, rows,
            static_cast<double>(cellSize));
        return false;
    }
    m_columns = columns;
    m_rows = rows;
    m_cellSize = cellSize;
    initGrid();
    loadHintCell();
    return true;
}

void P003Grid::initGrid()
{
    // Indexed by column first, then row. Shapes are held as plain pointers, so one has to be taken
    // out with resetMap before it is destroyed.
    m_map.assign(static_cast<size_t>(m_columns), std::vector<P003Shape*>(static_cast<size_t>(m_rows), nullptr));
}

void P003Grid::loadHintCell()
{
    m_hintCells.assign(static_cast<size_t>(m_columns), std::vector<VKSprite*>(static_cast<size_t>(m_rows), nullptr));
}

P003Grid::P003Vec2 P003Grid::getCell(const engine::Vec2& world) const
{
    const engine::Vec2 local = convertToNodeSpace(world);
    P003Vec2 cell;
    // Floor, not a plain cast, keeps points left of or below the grid outside: with cells of 50, x
    // = -10 gives -1, where a cast would give column 0.
    cell.x = static_cast<int>(std::floor(local.x / m_cellSize));
    cell.y = static_cast<int>(std::floor(local.y / m_cellSize));
    return cell;
}

engine::Vec2 P003Grid::getCellPoint(const P003Vec2& cell) const
{
    // The cell's centre in the grid's own space: with cells of 50, column 2 gives x = 125.
    return engine::Vec2((static_cast<float>(cell.x) + 0.5f) * m_cellSize, (static_cast<float>(cell.y) + 0.5f) * m_cellSize);
}

bool P003Grid::IsOutOf(int x, int y) const
{
    return !(x >= 0 && x < m_columns && y >= 0 && y < m_rows);
}

P003Shape* P003Grid::getShape(const engine::Vec2& world) const
{
    return getShape(getCell(world));
}

P003Shape* P003Grid::getShape(const P003Vec2& cell) const
{
    if (IsOutOf(cell.x, cell.y))
        return nullptr;
    return m_map[static_cast<size_t>(cell.x)][static_cast<size_t>(cell.y)];
}

// A shape fits when each of its points falls inside the grid on a cell that is free or already its
// own, so it can be put back where it lies. A null shape is a miss. At most one callback runs,
// before the result is returned.
bool P003Grid::test(P003Shape* shape, const std::function<void()>& onFit, const std::function<void()>& onMiss)
{
    bool isMissed = shape == nullptr;
    if (shape)
    {
        for (const engine::Vec2& world : shape->transformShapeToWorld())
        {
            const P003Vec2 cell = getCell(world);
            if (IsOutOf(cell.x, cell.y))
            {
                isMissed = true;
                break;
            }
            P003Shape* occupant = getShape(cell);
            if (occupant && occupant != shape)
                isMissed = true;
        }
    }
    if (isMissed)
    {
        if (onMiss)
            onMiss();
        return false;
    }
    if (onFit)
        onFit();
    return true;
}

void P003Grid::updateMap(P003Shape* shape)
{
    if (!shape)
        return;
    // Has to come before the list is cleared, since the list is what tells resetMap which cells
    // the shape held.
    resetMap(shape);
    std::vector<P003Vec2>& covered = shape->getCoveredCells();
    covered.clear();
    for (const engine::Vec2& world : shape->transformShapeToWorld())
    {
        const P003Vec2 cell = getCell(world);
        // Cells outside the grid are listed too, though they never enter the map; resetMap skips
        // them.
        covered.push_back(cell);
        if (!IsOutOf(cell.x, cell.y))
            m_map[static_cast<size_t>(cell.x)][static_cast<size_t>(cell.y)] = shape;
    }
}

void P003Grid::resetMap(P003Shape* shape)
{
    if (!shape)
        return;
    for (const P003Vec2& cell : shape->getCoveredCells())
    {
        if (!IsOutOf(cell.x, cell.y))
            m_map[static_cast<size_t>(cell.x)][static_cast<size_t>(cell.y)] = nullptr;
    }
}

void P003Grid::showHintCell(P003Shape* shape)
{
    if (!shape)
        return;
    const std::vector<engine::Vec2> worlds = shape->transformShapeToWorld();
    std::vector<P003Vec2>& hints = shape->getHintCells();
    hints.resize(worlds.size(), P003Vec2{-1, -1});
    for (size_t i = 0; i < worlds.size(); ++i)
    {
        const P003Vec2 old = hints[i];
        const P003Vec2 cell = getCell(worlds[i]);
        hints[i] = cell;
        // The old cell is hidden only if no entry of the half-updated list names it. Moving from
        // columns 1, 2 to 2, 3 hides column 1, while column 2 stays because the first entry now
        // holds it. Moving to 0, 1 hides column 1 first, and the second entry shows it again.
        if (!IsOutOf(old.x, old.y) && !containsCell(hints, old))
        {
            if (VKSprite* sprite = getHintSprite(old.x, old.y))
                sprite->setVisible(false);
        }
        if (IsOutOf(cell.x, cell.y))
            continue;
        // A reference into the table, so a sprite created here is kept for later hints and is
        // found by the overload called below.
        VKSprite*& sprite = m_hintCells[static_cast<size_t>(cell.x)][static_cast<size_t>(cell.y)];
        if (!sprite)
        {
            sprite = VKSprite::create(kGreenFile);
            if (!sprite)
                continue;
            sprite->setPosition(getCellPoint(cell));
            sprite->setVisible(false);
            sprite->setOpacity(kHintOpacity);
            addChild(sprite);
        }
        showHintCell(cell.x, cell.y, getShape(cell), shape);
    }
}

void P003Grid::showHintCell(int x, int y, P003Shape* occupant, P003Shape* shape)
{
    VKSprite* sprite = getHintSprite(x, y);
    if (!sprite)
        return;
    // The current file name doubles as the colour state: when it already has the wanted ending,
    // replaceTail answers false and the texture is not loaded again.
    std::string name = sprite->getSpriteFileName();
    const bool isTaken = occupant && occupant != shape;
    // Only the picture's own name is swapped, so folders whose names hold "red" or "green" stay intact.
    if (isTaken ? replaceTail(name, "green.png", "red.png") : replaceTail(name, "red.png", "green.png"))
        sprite->loadSpriteTexture(name.c_str(), false, true);
    sprite->setVisible(true);
}

void P003Grid::hideHintCell(P003Shape* shape)
{
    if (!shape)
        return;
    // The shape's list stays filled, so the next showHintCell still knows the previous cells.
    for (const P003Vec2& cell : shape->getHintCells())
    {
        if (VKSprite* sprite = getHintSprite(cell.x, cell.y))
            sprite->setVisible(false);
    }
}

VKSprite* P003Grid::getHintSprite(int x, int y) const
{
    if (IsOutOf(x, y) || m_hintCells.empty())
        return nullptr;
    return m_hintCells[static_cast<size_t>(x)][static_cast<size_t>(y)];
}

void P003Grid::showCanvas(int columns, int rows)
{
    if (!m_canvas)
    {
        m_canvas = engine::DrawNode::create();
        addChild(m_canvas);
    }
    const engine::Color4F red{1.0f, 0.0f, 0.0f, 1.0f};
    const float width = static_cast<float>(columns) * m_cellSize;
    const float height = static_cast<float>(rows) * m_cellSize;
    // Runs up to and including the count, as 4 columns need 5 upright lines. The extent comes from
    // the arguments, not from the grid's own size.
    for (int x = 0; x <= columns; ++x)
    {
        const float at = static_cast<float>(x) * m_cellSize;
        m_canvas->drawSegment(engine::Vec2(at, 0.0f), engine::Vec2(at, height), 1.0f, red);
    }
    for (int y = 0; y <= rows; ++y)
    {
        const float at = static_cast<float>(y) * m_cellSize;
        m_canvas->drawSegment(engine::Vec2(0.0f, at), engine::Vec2(width, at), 1.0f, red);
    }
}
