/*
 * Fills a KineHull with the corners, quads, planes and adjacency of a cube reaching from -1 to 1.
 * The hull points into this object's own arrays, so a CubeHull has to stay at its address and
 * outlive whatever uses its hull.
 */
#pragma once

// A unit cube hull record (8 vertices, 6 quads) for tests and benchmarks;
// a convex mesh scales it to any box.

#include "physics/ComplexGeom.h"

namespace kinetest {

struct CubeHull {
    KineHull hull;
    KineHullVertex vertices[8];
    KineHullFace faces[6];
    uint16_t faceVertices[24];
    KineVec4 planes[6];
    uint16_t vertexFaces[24];
    uint16_t neighbours[24];

    CubeHull()
    {
        // Bits 0, 1 and 2 of the index pick the signs of x, y and z: 5 is binary 101, so vertex 5
        // is (1, -1, 1).
        for (int i = 0; i < 8; ++i)
            vertices[i] = {i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f, 3,
                           (int16_t)(3 * i)};
        // Face order opposite to the outward winding.
        const int f[6][4] = {{1, 5, 7, 3}, {0, 2, 6, 4}, {2, 3, 7, 6},
                             {0, 4, 5, 1}, {4, 6, 7, 5}, {0, 1, 3, 2}};
        const KineVec4 n[6] = {KineVec(1, 0, 0), KineVec(-1, 0, 0), KineVec(0, 1, 0),
                               KineVec(0, -1, 0), KineVec(0, 0, 1), KineVec(0, 0, -1)};
        int vf[8] = {};
        for (int k = 0; k < 6; ++k) {
            faces[k] = {4, (uint16_t)(4 * k)};
            planes[k] = n[k];
            for (int j = 0; j < 4; ++j) {
                faceVertices[4 * k + j] = (uint16_t)f[k][j];
                int v = f[k][j];
                // vf counts the faces met so far at each vertex; three meet at a corner, so vertex
                // v fills slots 3v to 3v + 2.
                vertexFaces[3 * v + vf[v]++] = (uint16_t)k;
            }
        }
        // Flipping one index bit crosses one cube edge: vertex 5 gets the neighbours 4, 7 and 1.
        for (int i = 0; i < 8; ++i)
            for (int b = 0; b < 3; ++b)
                neighbours[3 * i + b] = (uint16_t)(i ^ (1 << b));
        hull.frame = KineIdentity();
        for (int k = 0; k < 3; ++k)
            hull.frame.row[k][k] = 1.0f / 3.0f;
        hull.frame.row[3] = KineVec(0, 0, 0, 1);
        hull.vertices = vertices;
        hull.faces = faces;
        hull.faceVertices = faceVertices;
        hull.facePlanes = planes;
        hull.vertexFaces = vertexFaces;
        hull.vertexNeighbours = neighbours;
        hull.counts[0] = 6;
        hull.counts[1] = 8;
    }
};

}  // namespace kinetest
