/*
 * Keeps a property manager in memory for tests that need numbered way points. count() and point()
 * write through set(), which creates the node or property that is missing and overwrites one that
 * exists. holder() comes last, since the points have to be in place before it is made, and text()
 * reads back what a node then holds.
 */
#pragma once

// A level manager "main" whose way points a test writes before it makes the
// holder.  Points are given by their centres (dimensions 0 x 0).

#include "game/ways/SubjectWays.h"
#include "quobel/PropertyManagers.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"

#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace way_points_fixture {

using namespace vanto::quobel_game::vor_lane;
using vanto::quobel::PropertyManagers;

inline const std::string kNode = "root/scenes/main/subject_points";

struct Level : ::testing::Test {
    PropertyManagers map;
    vanto::properties::PropertyManager* manager = nullptr;

    Level()
    {
        // The instance is global and points at a member of this fixture, so the destructor clears
        // it again; otherwise the next test would find a dangling pointer.
        PropertyManagers::set_instance(&map);
        map.disable_saving();
        manager = map.add("main", "");
    }
    ~Level() override { PropertyManagers::set_instance(nullptr); }

    vanto::properties::Properties* node(const std::string& name)
    {
        vanto::properties::Properties* n = manager->find(name);
        return n ? n : manager->create_node(name);
    }
    void set(const std::string& node_name, const std::string& key, const std::string& value)
    {
        vanto::properties::Properties* n = node(node_name);
        if (vanto::properties::Property* p = n->find(key))
            p->set_value(value);
        else
            property_test::add(n, key, value);
    }
    std::string text(const std::string& node_name, const std::string& key)
    {
        vanto::properties::Properties* n = manager->find(node_name);
        vanto::properties::Property* p = n ? n->find(key) : nullptr;
        return p ? p->value() : "<none>";
    }
    void count(const std::string& n) { set(kNode, "count", n); }
    void point(int n, int x, int y, const std::string& links = "")
    {
        const std::string at = kNode + "/" + point_name(n);
        set(at, "dimensions", "0; 0");
        set(at, "position", std::to_string(x) + "; " + std::to_string(y));
        // Without links the property is not written at all, so a second call for the same point
        // keeps the links set earlier.
        if (!links.empty())
            set(at, "linked_points", links);
    }
    std::unique_ptr<SubjectPointsHolder> holder() { return std::make_unique<SubjectPointsHolder>(kNode, "main"); }
};


} // namespace way_points_fixture
