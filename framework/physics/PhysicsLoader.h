#pragma once

#include "platform/base/Geometry.h"

#include <box2d/b2_fixture.h>

#include <map>
#include <memory>
#include <string>

class b2Body;

// Body shapes drawn in the physics-shape editor, read from its property lists into Box2D fixture definitions
// keyed by body name, and attached to bodies on request. A process-wide singleton that keeps what it read until
// reset(). Main thread only.
class PhysicsLoader
{
public:
    // One fixture of a body, in file order. Owns its shape and the rest of the list.
    struct FixtureDef
    {
        FixtureDef();
        ~FixtureDef();
        FixtureDef(const FixtureDef&) = delete;
        FixtureDef& operator=(const FixtureDef&) = delete;

        std::unique_ptr<FixtureDef> next;
        // fixture.shape points at the shape this definition owns; user data stays 0.
        b2FixtureDef fixture;
        // "userdataCbValue", 0 when absent; never handed to Box2D.
        int callbackValue = 0;
    };

    struct BodyDef
    {
        std::unique_ptr<FixtureDef> fixtures;
        // "anchorpoint" as written, not divided by the ratio.
        engine::Vec2 anchorPoint;
    };

    // Made on first use, kept for the whole run. Borrowed.
    static PhysicsLoader* getInstance();

    // Reads a shape file through the search paths; every coordinate and radius is divided by its "ptm_ratio",
    // which becomes the loader's ratio. A body read earlier under the same name is replaced.
    // A file that can't be read, or whose ratio is not a positive finite number, logs a line and changes
    // nothing. A polygon Box2D would refuse (not 3 to 8 distinct points, collinear, no area) or a circle with
    // non-finite values logs a line and makes no fixture; the body's other fixtures still load.
    // Fixture types other than "POLYGON" and "CIRCLE" make no fixture, silently.
    void addShapesWithFile(const std::string& file);

    // Creates the named body's fixtures on body in file order, after writing the given filter into every stored
    // definition: later addFixturesToBodyWithFilter calls for that name use it until the file is read again.
    // groupIndex is stored as Box2D's signed 16 bits (65535 becomes -1).
    // An unknown name or a null body logs a line and adds nothing.
    void addFixturesToBody(b2Body* body, const std::string& name, unsigned short categoryBits,
                           unsigned short maskBits, unsigned short groupIndex);
    // The same with the stored filter: the file's, or the last one given to addFixturesToBody.
    void addFixturesToBodyWithFilter(b2Body* body, const std::string& name);

    // (0, 0) and a log line for an unknown name.
    engine::Vec2 getAnchorPointForShape(const std::string& name) const;
    // Of the last file read successfully; 0 before any.
    float getPtmRatio() const { return m_ptmRatio; }
    // The named body's definitions, borrowed until the next read or reset(); null for an unknown name.
    const BodyDef* getBodyDef(const std::string& name) const;

    // Forgets every body and deletes their shapes; the ratio stays. Bodies built earlier keep their fixtures,
    // since Box2D copies a shape when it creates a fixture.
    void reset();

private:
    PhysicsLoader() = default;

    // Null and a log line naming function when the name is unknown or body is null.
    BodyDef* findBody(const char* function, const b2Body* body, const std::string& name);

    std::map<std::string, BodyDef> m_bodies;
    float m_ptmRatio = 0.0f;
};
