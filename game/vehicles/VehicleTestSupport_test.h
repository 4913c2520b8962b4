#pragma once

// A vehicle on the real physics library for tests: a scene with an optional
// box ground, a box body and a poVehicle set up from setup text.

#include "game/vehicles/VehicleSetup.h"
#include "game/vehicles/poVehicle.h"
#include "physics/Agent.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace vehicletest {

// Four wheels at the corners of a 2 x 3 footprint under the body, radius
// 0.4, travel 1.0.
inline const char* kCarSetup = "VEHICLETYPE car\nKINEOBJECT CarBody\nENGINEPOWER 1500\nBRAKEPOWER 3000\n"
                               "MAXVELOCITY 20\nWHEELBASE 3\nWHEELTRACK 2\nRADIUS 0.4\nSHOCKTRAVEL 1.0\n"
                               "SPRINGRATE 1.0\nDAMPING 1.0\nWHEELSTART\nLOCALPOS -1 0.5 1\nWHEELEND\n"
                               "WHEELSTART\nLOCALPOS 1 0.5 1\nWHEELEND\n"
                               "WHEELSTART\nLOCALPOS -1 0.5 -1\nSTEERING 0\nWHEELEND\n"
                               "WHEELSTART\nLOCALPOS 1 0.5 -1\nSTEERING 0\nWHEELEND\n";

inline KineMatrix At(float x, float y, float z)
{
    KineMatrix m = KineIdentity();
    m.row[3] = KineVec(x, y, z, 1.0f);
    return m;
}

// Little-endian scene-file bytes: one dynamic box body of the given mass and
// half extents, named name, at the origin.
inline std::string BodySceneFile(const char* name, float mass, const float half[3])
{
    std::string b;
    auto u8 = [&](uint8_t v) { b.push_back(char(v)); };
    auto u16 = [&](uint16_t v) { u8(uint8_t(v)); u8(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) u8(uint8_t(v >> (8 * i))); };
    auto f32 = [&](float f) { uint32_t u; std::memcpy(&u, &f, 4); u32(u); };
    auto align = [&] { while (b.size() % 16) u8(0xCD); };
    auto header = [&](int16_t count, int16_t version) { u16(uint16_t(count)); u16(uint16_t(version)); u32(0xDEADBEEF); };
    u32(19);
    header(1, 1);  // names
    header(1, 1);  // matrices
    header(1, 19); // entities
    header(0, 15);
    header(0, 15); // joints
    header(1, 19); // geometries
    header(0, 2);  // splines
    header(0, 3);  // controllers
    header(0, 2);
    header(0, 14);
    header(0, 14);
    header(0, 15);
    align();
    u32(0);
    b.append(name);
    u8(0);
    align();
    for (int k = 0; k < 16; ++k)
        f32(k % 5 == 0 ? 1.0f : 0.0f);
    align();
    f32(mass);
    f32(0);
    f32(0);
    u16(0);  // name
    u16(0);  // matrix
    u8(1);   // dynamic
    u8(1);
    u8(0);
    u8(0);   // the mass as given
    u8(0);
    u8(1);   // a body
    u8(2);
    u8(0);
    for (int i = 0; i < 3; ++i)
        f32(half[i]);
    u32(1);
    u8(2);
    u8(1);
    u8(0);
    u8(0);
    u16(0);
    u16(0);
    align(); // meshes
    align();
    align(); // joints
    for (int i = 0; i < 3; ++i)
        f32(half[i]);
    f32(-1.0f);
    u16(0);      // entity 0
    u16(0xFFFF);
    u16(0xFFFF);
    u16(0);
    u8(0);
    u8(2);
    u8(0);
    u8(3);       // box
    for (int i = 0; i < 4; ++i)
        u8(0);
    align();
    align(); // controllers
    align();
    align();
    align();
    align();
    return b;
}

inline float kGroundHalf = 50.0f;

class VehicleScene : public ::testing::Test {
protected:
    KineScene* scene = nullptr;
    RigidBody* ground = nullptr;
    poVehicle* pv = nullptr;
    VehicleSetup setup{};

    void SetUp() override
    {
        KineAgentTable_Fill();
        if (!KineSolver::instance)
            KineSolver::Create();
        scene = new KineScene(256);
        Vehicle_BuildFrameFactors(1.0f / 30.0f);
        VehicleCurves_Build();
    }
    void TearDown() override
    {
        if (pv) {
            poVehicle_Teardown(pv);
            delete pv;
        }
        if (ground) {
            scene->RemoveEntity(ground);
            delete ground;
        }
        delete scene;
    }
    void AddGround(float top = 0.0f)
    {
        ground = kinetest::MakeBoxBody(KineVec(kGroundHalf, 0.5f, kGroundHalf), At(0, top - 0.5f, 0), 0.0f);
        scene->AddEntity(ground);
    }
    void Parse(const std::string& text)
    {
        VehicleSetup_ParseText(&setup, "Car", text.data(), uint32_t(text.size()));
    }
    // The vehicle on a body of its own, placed at the matrix.
    poVehicle* Make(const std::string& text, const KineMatrix& at, float mass = 400.0f)
    {
        Parse(text);
        RigidBody* body = kinetest::MakeBoxBody(KineVec(1.0f, 0.3f, 1.8f), at, mass);
        return MakeOn(body, at);
    }
    poVehicle* MakeOn(RigidBody* body, const KineMatrix& at)
    {
        pv = new poVehicle;
        poVehicle_Setup(pv, scene, body, &setup, &at);
        return pv;
    }
};

} // namespace vehicletest
