// Particle simulation. Each frame the emitter adds particles at the emission rate (a fractional counter
// carries the remainder between frames) and steps every live particle with explicit Euler:
// - gravity mode: acceleration = gravity + radial (away from the emitter) + tangential (perpendicular to it);
// - radius mode: the particle circles the emitter at a radius that moves from the start to the end radius.
// Colour, size and spin move linearly from their start to their end values over the particle's life.
// The emission rate is the maximum count over the lifespan; a lifespan of 0 (the editor's burst: a short
// duration, lifespan 0 plus or minus a variance) makes it infinite, so each step tops the system up to its
// maximum rather than emitting nothing.
// Particle positions are kept relative to the point of emission; where that point lies is decided by the
// position type when the particles are drawn, so moving the emitter never touches live particles.
#include "platform/nodes/ParticleSystem.h"

#include "platform/clock/Random.h"
#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"
#include "platform/render/Image.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "platform/text/EncodedData.h"
#include "platform/value/PropertyList.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine
{

namespace
{

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
constexpr unsigned int kGlOne = 1;
constexpr unsigned int kGlSrcAlpha = 0x0302;
constexpr unsigned int kGlOneMinusSrcAlpha = 0x0303;

// Uniform in [-1, 1) from the engine's generator.
float randomMinus1To1()
{
    return Random::random01() * 2.0f - 1.0f;
}

// A missing key gives the fallback without a log line, so a sparse dictionary reads as zeros
// except where the caller passes another default.
float number(const ValueMap& map, const char* key, float fallback = 0.0f)
{
    const auto it = map.find(key);
    return it == map.end() ? fallback : it->second.asFloat();
}

Color4F color(const ValueMap& map, const std::string& prefix)
{
    return Color4F(number(map, (prefix + "Red").c_str()), number(map, (prefix + "Green").c_str()),
                   number(map, (prefix + "Blue").c_str()), number(map, (prefix + "Alpha").c_str()));
}

// NaN comes out as 0, because std::max keeps its first argument when the comparison fails. The
// rounding to bytes in draw relies on that.
float clamp01(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

// Each channel draws its own random number, so the hue can vary as well as the brightness. A base
// of 0.9 with variance 0.2 spans 0.7 to 1.1 and is cut to 1.0.
Color4F varied(const Color4F& base, const Color4F& variance)
{
    return Color4F(clamp01(base.r + variance.r * randomMinus1To1()), clamp01(base.g + variance.g * randomMinus1To1()),
                   clamp01(base.b + variance.b * randomMinus1To1()), clamp01(base.a + variance.a * randomMinus1To1()));
}

// A GL blend factor from the file: a whole number of 16 bits, or the fallback and a log line.
unsigned int blendFactor(const ValueMap& map, const char* key, unsigned int fallback)
{
    // The fallback takes the same path as a value from the file: 0x0303 is 771, exact as a float,
    // so a missing key passes the test below unlogged. NaN and infinity fail it.
    const float value = number(map, key, static_cast<float>(fallback));
    if (value >= 0.0f && value <= 65535.0f && value == std::floor(value))
        return static_cast<unsigned int>(value);
    ENGINE_LOG("ParticleSystem::initWithDictionary: %s %g is no blend factor, 0x%04x used", key, value, fallback);
    return fallback;
}

// The trailing slash is kept so that a file name can be appended directly: "fx/fire.plist" gives
// "fx/", and a bare name gives an empty folder.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem()
{
    if (m_texture)
        m_texture->release();
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile)
{
    auto* system = new ParticleSystem();
    return autoreleaseIfInitialised(system, system->initWithFile(plistFile));
}

ParticleSystem* ParticleSystem::createWithDictionary(const ValueMap& dictionary, const std::string& folder)
{
    auto* system = new ParticleSystem();
    return autoreleaseIfInitialised(system, system->initWithDictionary(dictionary, folder));
}

bool ParticleSystem::initWithFile(const std::string& plistFile)
{
    const std::string fullPath = FileUtils::getInstance().fullPathForFilename(plistFile);
    const ValueMap dictionary = PropertyList::readValueMap(fullPath);
    if (dictionary.empty())
    {
        ENGINE_LOG("ParticleSystem::initWithFile: %s: missing or broken", plistFile.c_str());
        return false;
    }
    // The folder is taken from the resolved path, not from the name asked for, so a picture beside
    // the plist is found wherever the search paths led.
    return initWithDictionary(dictionary, folderOf(fullPath));
}

bool ParticleSystem::initWithDictionary(const ValueMap& dictionary, const std::string& folder)
{
    // Compared as floats: a count of inf, NaN or 1e10 must never reach an integer cast.
    const float wanted = number(dictionary, "maxParticles");
    // The negated form also rejects NaN, which "wanted < 1" would let through. 0.5 is rejected,
    // while 1.9 passes and is cut to 1 below.
    if (!(wanted >= 1.0f))
    {
        ENGINE_LOG("ParticleSystem::initWithDictionary: no particles (maxParticles %g)", wanted);
        return false;
    }
    int total = kMaxParticles;
    if (wanted > static_cast<float>(kMaxParticles))
        ENGINE_LOG("ParticleSystem::initWithDictionary: maxParticles %g clamped to %d", wanted, kMaxParticles);
    else
        total = static_cast<int>(wanted);
    if (!Node::init())
        return false;

    m_totalParticles = total;
    m_particles.clear();
    // Any type in [1, 2) is radius mode, as a whole-number cut would read it.
    const float emitterType = number(dictionary, "emitterType");
    m_mode = emitterType >= 1.0f && emitterType < 2.0f ? Mode::Radius : Mode::Gravity;
    // Without the key the system emits for ever. update compares with this exact value, so other
    // negative durations end after the first step.
    m_duration = number(dictionary, "duration", kDurationInfinity);
    m_blendFunc.src = blendFactor(dictionary, "blendFuncSource", kGlOne);
    m_blendFunc.dst = blendFactor(dictionary, "blendFuncDestination", kGlOneMinusSrcAlpha);

    m_sourcePosition = Vec2(number(dictionary, "sourcePositionx"), number(dictionary, "sourcePositiony"));
    m_sourcePositionVariance =
        Vec2(number(dictionary, "sourcePositionVariancex"), number(dictionary, "sourcePositionVariancey"));
    m_life = number(dictionary, "particleLifespan");
    m_lifeVariance = number(dictionary, "particleLifespanVariance");
    m_angle = number(dictionary, "angle");
    m_angleVariance = number(dictionary, "angleVariance");
    m_startSize = number(dictionary, "startParticleSize");
    m_startSizeVariance = number(dictionary, "startParticleSizeVariance");
    m_endSize = number(dictionary, "finishParticleSize");
    m_endSizeVariance = number(dictionary, "finishParticleSizeVariance");
    m_startSpin = number(dictionary, "rotationStart");
    m_startSpinVariance = number(dictionary, "rotationStartVariance");
    m_endSpin = number(dictionary, "rotationEnd");
    m_endSpinVariance = number(dictionary, "rotationEndVariance");
    m_startColor = color(dictionary, "startColor");
    m_startColorVariance = color(dictionary, "startColorVariance");
    m_endColor = color(dictionary, "finishColor");
    m_endColorVariance = color(dictionary, "finishColorVariance");

    // The settings of both modes are read whatever m_mode says; addParticle uses just the group
    // that belongs to the mode.
    m_gravity = Vec2(number(dictionary, "gravityx"), number(dictionary, "gravityy"));
    m_speed = number(dictionary, "speed");
    m_speedVariance = number(dictionary, "speedVariance");
    m_radialAccel = number(dictionary, "radialAcceleration");
    m_radialAccelVariance = number(dictionary, "radialAccelVariance");
    m_tangentialAccel = number(dictionary, "tangentialAcceleration");
    m_tangentialAccelVariance = number(dictionary, "tangentialAccelVariance");
    const auto rotationIsDir = dictionary.find("rotationIsDir");
    m_isRotationDirection = rotationIsDir != dictionary.end() && rotationIsDir->second.asBool();

    // The editor names the start radius "maxRadius" and the end radius "minRadius".
    m_startRadius = number(dictionary, "maxRadius");
    m_startRadiusVariance = number(dictionary, "maxRadiusVariance");
    m_endRadius = number(dictionary, "minRadius");
    m_endRadiusVariance = number(dictionary, "minRadiusVariance");
    m_rotatePerSecond = number(dictionary, "rotatePerSecond");
    m_rotatePerSecondVariance = number(dictionary, "rotatePerSecondVariance");

    m_emissionRate = m_life > 0.0f ? static_cast<float>(m_totalParticles) / m_life
                                   : std::numeric_limits<float>::infinity();
    m_isActive = true;
    m_elapsed = 0.0f;
    m_emitCounter = 0.0f;
    // The source position becomes the node's own position, which is why addParticle adds only its
    // variance. A caller who wants another place must call setPosition after creation, since this
    // overwrites it.
    setPosition(m_sourcePosition);
    // The result of the picture search does not count: a system without a picture still
    // initialises and simulates.
    loadTexture(dictionary, folder);
    return true;
}

void ParticleSystem::loadTexture(const ValueMap& dictionary, const std::string& folder)
{
    const auto name = dictionary.find("textureFileName");
    const std::string file = name == dictionary.end() ? std::string() : name->second.asString();
    const auto data = dictionary.find("textureImageData");
    const std::string embedded = data == dictionary.end() ? std::string() : data->second.asString();
    if (file.empty() && embedded.empty())
        return;
    const FileUtils& files = FileUtils::getInstance();
    const std::string besidePlist = folder + file;
    // With an empty folder both lookups would test the same name, so the first one is skipped.
    if (!file.empty() && !folder.empty() && files.isFileExist(besidePlist))
        m_textureFile = besidePlist;
    else if (!file.empty() && files.isFileExist(file))
        m_textureFile = files.fullPathForFilename(file);
    if (!m_textureFile.empty())
    {
        setTexture(TextureCache::getInstance()->addImage(m_textureFile, true));
        return;
    }
    // No file was found, so the path now serves purely as a cache key. A second system with the
    // same folder and texture name finds the texture here and skips the decoding.
    m_textureFile = folder + file;
    if (Texture2D* cached = TextureCache::getInstance()->getTextureForKey(m_textureFile))
    {
        setTexture(cached);
        return;
    }
    // Looking at the first bytes is enough to tell packed data from a picture: PNG starts with
    // 0x89, JPEG with 0xFF and TIFF with 0x49 or 0x4D. Data too short for the test goes on
    // unchanged.
    std::vector<uint8_t> bytes = EncodedData::decodeBase64(embedded);
    // gzip (1f 8b) and zlib (78 xx) streams are unpacked; anything else is taken as the picture itself.
    if (bytes.size() > 2 && ((bytes[0] == 0x1F && bytes[1] == 0x8B) || bytes[0] == 0x78))
        bytes = EncodedData::inflate(bytes);
    Image* image = Image::create();
    // The order of the tests matters: empty data, including a failed unpacking that yields no
    // bytes, never reaches the decoder, and a null image is not called.
    if (bytes.empty() || !image || !image->initWithImageData(bytes.data(), bytes.size(), true))
    {
        ENGINE_LOG("ParticleSystem: %s: no readable picture", m_textureFile.c_str());
        return;
    }
    setTexture(TextureCache::getInstance()->addImage(image, m_textureFile));
}

void ParticleSystem::setTexture(Texture2D* texture)
{
    if (texture == m_texture)
        return;
    // The new texture is retained before the old one is released, so letting go of the old one
    // cannot take the new one with it. Null is accepted and simply drops the current texture.
    if (texture)
        texture->retain();
    if (m_texture)
        m_texture->release();
    m_texture = texture;
}

// With an infinite duration m_elapsed becomes -1 here. That does no harm, because update reads it
// only while active and resetSystem sets it back to 0 before emission starts again.
void ParticleSystem::stopSystem()
{
    m_isActive = false;
    m_elapsed = m_duration;
    m_emitCounter = 0.0f;
}

void ParticleSystem::resetSystem()
{
    m_isActive = true;
    m_elapsed = 0.0f;
    m_emitCounter = 0.0f;
    m_particles.clear();
}

void ParticleSystem::onEnter()
{
    Node::onEnter();
    // The scheduler drives update only between onEnter and onExit, so off stage neither the
    // duration nor the particles' lives advance.
    scheduleUpdate();
}

void ParticleSystem::onExit()
{
    unscheduleUpdate();
    Node::onExit();
}

// Gives the point of emission in the space that viewOf expects for the same position type: world
// for Free, the parent's for Relative, unused for Grouped. It is stored once per particle at
// birth, so choose the position type before particles exist; a later switch would read stored
// points in the wrong space.
Vec2 ParticleSystem::emitterOrigin() const
{
    switch (m_positionType)
    {
    case PositionType::Free:
        return convertToWorldSpace(Vec2::ZERO);
    case PositionType::Relative:
        return m_position;
    case PositionType::Grouped:
        break;
    }
    return Vec2::ZERO;
}

// Draws all random values of a particle once, at birth, and turns each start and end pair into a
// change per second. stepParticle then only has to add and needs no access to the end values.
void ParticleSystem::addParticle()
{
    Particle p;
    // With a lifespan of 0 and a variance of 0.5 the draw lies in [-0.5, 0.5), so about half the
    // particles get 0. update removes those in the same step, before they are ever drawn.
    p.timeToLive = std::max(0.0f, m_life + m_lifeVariance * randomMinus1To1());
    p.position = Vec2(m_sourcePositionVariance.x * randomMinus1To1(), m_sourcePositionVariance.y * randomMinus1To1());

    const Color4F start = varied(m_startColor, m_startColorVariance);
    const Color4F end = varied(m_endColor, m_endColorVariance);
    p.color = start;
    // Particles that die at once get no deltas (and no division by zero).
    const float perSecond = p.timeToLive > 0.0f ? 1.0f / p.timeToLive : 0.0f;
    // Red going from 1.0 to 0.0 over 2 seconds gives -0.5 per second.
    p.deltaColor = Color4F((end.r - start.r) * perSecond, (end.g - start.g) * perSecond,
                           (end.b - start.b) * perSecond, (end.a - start.a) * perSecond);

    const float startSize = std::max(0.0f, m_startSize + m_startSizeVariance * randomMinus1To1());
    p.size = startSize;
    // The setting itself is compared, before any variance is applied. With the marker value the
    // variance is ignored and deltaSize stays 0.
    if (m_endSize != kStartEqualsEnd)
    {
        const float endSize = std::max(0.0f, m_endSize + m_endSizeVariance * randomMinus1To1());
        p.deltaSize = (endSize - startSize) * perSecond;
    }

    const float startSpin = m_startSpin + m_startSpinVariance * randomMinus1To1();
    const float endSpin = m_endSpin + m_endSpinVariance * randomMinus1To1();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * perSecond;
    p.startPosition = emitterOrigin();

    const float angle = (m_angle + m_angleVariance * randomMinus1To1()) * kDegreesToRadians;
    if (m_mode == Mode::Gravity)
    {
        const float speed = m_speed + m_speedVariance * randomMinus1To1();
        p.direction = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = m_radialAccel + m_radialAccelVariance * randomMinus1To1();
        p.tangentialAccel = m_tangentialAccel + m_tangentialAccelVariance * randomMinus1To1();
        // atan2 counts counter-clockwise and rotation is clockwise, hence the minus: a direction
        // of (0, 1) gives -90. This replaces only the starting rotation; deltaRotation still
        // applies, and the picture does not follow a path that gravity bends later.
        if (m_isRotationDirection)
            p.rotation = -std::atan2(p.direction.y, p.direction.x) / kDegreesToRadians;
    }
    else
    {
        // In radius mode the position drawn above is replaced by the first stepParticle, so the
        // source position variance has no visible effect.
        const float startRadius = m_startRadius + m_startRadiusVariance * randomMinus1To1();
        p.radius = startRadius;
        if (m_endRadius != kStartEqualsEnd)
        {
            const float endRadius = m_endRadius + m_endRadiusVariance * randomMinus1To1();
            p.deltaRadius = (endRadius - startRadius) * perSecond;
        }
        p.angle = angle;
        // Despite its name the field holds radians per second from here on, matching p.angle.
        p.degreesPerSecond = (m_rotatePerSecond + m_rotatePerSecondVariance * randomMinus1To1()) * kDegreesToRadians;
    }
    m_particles.push_back(p);
}

void ParticleSystem::stepParticle(Particle& p, float dt) const
{
    if (m_mode == Mode::Gravity)
    {
        Vec2 radial = p.position.getNormalized();
        // Must be computed before radial is scaled in place, or the tangential part would be
        // multiplied by the radial acceleration too. (-y, x) is a quarter turn counter-clockwise:
        // (1, 0) becomes (0, 1).
        const Vec2 tangential = Vec2(-radial.y, radial.x) * p.tangentialAccel;
        radial *= p.radialAccel;
        // p.direction is the velocity, not a unit vector. It changes first, so the new value
        // already moves the particle in this step: from rest, gravity -100 and dt 0.1 give a
        // velocity of -10 and a move of -1.
        p.direction += (radial + tangential + m_gravity) * dt;
        p.position += p.direction * dt;
    }
    else
    {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        // The minus signs place the particle opposite its angle: angle 0 at radius 50 is (-50, 0).
        p.position = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

// Emits first, then counts the duration, then ages all particles, so new particles are stepped by
// the full dt in the update that creates them.
void ParticleSystem::update(float dt)
{
    if (m_isActive)
    {
        // Handled apart because the interval would be 0 and the counter below could never be used
        // up.
        if (std::isinf(m_emissionRate))
        {
            while (getParticleCount() < m_totalParticles)
                addParticle();
        }
        else if (m_emissionRate > 0.0f)
        {
            // 100 particles over 2 seconds make 50 per second and an interval of 0.02. A dt of
            // 0.05 then adds two particles and leaves 0.01 for the next step.
            const float interval = 1.0f / m_emissionRate;
            // The counter stands still while the system is full. Otherwise the waiting time would
            // pile up and come out as a burst once particles die.
            if (getParticleCount() < m_totalParticles)
                m_emitCounter += dt;
            while (getParticleCount() < m_totalParticles && m_emitCounter > interval)
            {
                addParticle();
                m_emitCounter -= interval;
            }
        }
        // Checked after emission, so even a duration shorter than one frame emits once: with 0.01
        // and a dt of 0.016 a burst still fills the system before it stops.
        m_elapsed += dt;
        if (m_duration != kDurationInfinity && m_duration < m_elapsed)
            stopSystem();
    }

    // Swap-remove keeps the array dense; the order of particles is not visible.
    size_t i = 0;
    while (i < m_particles.size())
    {
        Particle& p = m_particles[i];
        // Time is taken off before the step, so a particle is stepped for less than its lifespan
        // and does not run past its end values. With a life of 1.0 and a dt of 0.4 it is stepped
        // twice and removed the third time.
        p.timeToLive -= dt;
        if (p.timeToLive > 0.0f)
        {
            stepParticle(p, dt);
            ++i;
            continue;
        }
        // The index stays put, because the particle moved into this slot has not been aged yet.
        // The reference p must not be used after pop_back, as it may refer to the removed element.
        p = m_particles.back();
        m_particles.pop_back();
    }

    if (!m_isActive && m_particles.empty() && m_isAutoRemoveOnFinish && m_parent)
    {
        unscheduleUpdate();
        // May delete this node: nothing may follow.
        m_parent->removeChild(this, true);
    }
}

// Used by both getParticleViews and draw, so the reported views match what is drawn.
ParticleSystem::ParticleView ParticleSystem::viewOf(const Particle& p, const AffineTransform& worldToNode) const
{
    ParticleView view;
    switch (m_positionType)
    {
    case PositionType::Free:
        // The offset is added in world space before converting back, so turning or scaling the
        // node does not bend the paths of its particles.
        view.position = worldToNode.apply(p.startPosition + p.position);
        break;
    case PositionType::Relative:
        // Cancels the node's movement since birth: born at x 10 with offset 5, and the node now at
        // 30, this gives 5 + (10 - 30) = -15, which is still 15 in the parent.
        view.position = p.position + (p.startPosition - m_position);
        break;
    case PositionType::Grouped:
        view.position = p.position;
        break;
    }
    view.size = p.size;
    view.rotation = p.rotation;
    view.color = p.color;
    return view;
}

std::vector<ParticleSystem::ParticleView> ParticleSystem::getParticleViews() const
{
    std::vector<ParticleView> views;
    views.reserve(m_particles.size());
    const AffineTransform worldToNode = getWorldToNodeTransform();
    for (const Particle& p : m_particles)
        views.push_back(viewOf(p, worldToNode));
    return views;
}

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& transform, bool transformChanged)
{
    if (!renderer || !m_texture || m_particles.empty())
        return;
    const AffineTransform worldToNode = getWorldToNodeTransform();
    const bool isPremultiplied = m_texture->hasPremultipliedAlpha();
    const float opacity = m_displayedOpacity / 255.0f;
    // The buffer is a member so that its memory is reused from frame to frame. It gets its full
    // size before filling, so the addresses passed to addQuad below do not shift during this draw.
    m_quads.resize(m_particles.size() * 4);
    for (size_t i = 0; i < m_particles.size(); ++i)
    {
        const ParticleView view = viewOf(m_particles[i], worldToNode);
        const float a = clamp01(view.color.a) * opacity;
        // A premultiplied texture needs the vertex colour scaled by alpha as well, or fading
        // particles would stay bright. Full red at alpha 0.5 and full opacity becomes 128 in both
        // red and alpha.
        const float rgbScale = isPremultiplied ? a : 1.0f;
        auto byte = [](float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); };
        const Color4B color(byte(view.color.r * m_displayedColor.r / 255.0f * rgbScale),
                            byte(view.color.g * m_displayedColor.g / 255.0f * rgbScale),
                            byte(view.color.b * m_displayedColor.b / 255.0f * rgbScale), byte(a));
        // Rotation is clockwise in degrees; corners turn about the particle's centre.
        const float half = view.size * 0.5f;
        // The formula below turns counter-clockwise for positive angles, hence the minus. At 90
        // degrees c is 0 and s is -1, so the corner (half, half) moves to (half, -half).
        const float radians = -view.rotation * kDegreesToRadians;
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        // Corners and texture coordinates share one order: lower left, lower right, upper left,
        // upper right. v runs downwards, so the upper corners get 0; reorder both arrays together.
        const Vec2 corners[4] = {Vec2(-half, -half), Vec2(half, -half), Vec2(-half, half), Vec2(half, half)};
        const Vec2 texCoords[4] = {Vec2(0, 1), Vec2(1, 1), Vec2(0, 0), Vec2(1, 0)};
        for (int k = 0; k < 4; ++k)
        {
            const Vec2 turned(corners[k].x * c - corners[k].y * s, corners[k].x * s + corners[k].y * c);
            m_quads[i * 4 + k] = {view.position + turned, color, texCoords[k]};
        }
    }
    DrawState state;
    state.texture = m_texture;
    // A copy is adjusted below, so getBlendFunc keeps answering the factors that were set.
    state.blend = m_blendFunc;
    // A picture some other user cached premultiplied already carries its alpha in rgb.
    if (isPremultiplied && state.blend.src == kGlSrcAlpha)
        state.blend.src = kGlOne;
    for (size_t i = 0; i < m_particles.size(); ++i)
        renderer->addQuad(m_globalZOrder, state, &m_quads[i * 4], transform);
}

} // namespace engine
