#include "host/cg/ShaderCompiler.h"

#include "host/cg/ArbProgramLoader_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host::cg {
namespace {

const char* const kOptions[] = {"NumTemps=64", "NumInstructionSlots=4096", "NumTexInstructionSlots=2048",
                                "NumMathInstructionSlots=2048", "MaxTexIndirections=2048", "MaxLocalParams=1024",
                                "MaxDrawBuffers=4", "ATI_draw_buffers=0", "tvr_shader_model=vs_3_0", nullptr};

const char kPrefix[] = "#pragma pack_matrix (column_major)\n";

CompileResult CompileFor(const std::string& body, Stage stage, const char* const* options = kOptions)
{
    std::string source = kPrefix + body;
    return CompileProgram(source.c_str(), LatestProfile(stage), "main", options);
}

TEST(ShaderCompiler, Smoke)
{
    auto r = CompileFor(R"(uniform float4 reserve[4] : c0;
uniform float4x4 World : c4;
uniform float4x4 ViewProj : c8;
uniform float4 Lights[8] : c20;
uniform float3x3 Rot;
uniform float Scale;
struct VSOUT { float4 pos : POSITION; float4 col : COLOR0; float2 uv : TEXCOORD0; float fog : FOG; };
VSOUT main(float4 p : ATTR0, float4 c : ATTR3, float2 uv : ATTR7)
{
  VSOUT o;
  float4 w = mul(p, World);
  o.pos = mul(w, ViewProj);
  float4 acc = 0;
  for (int i = 0; i < 3; i++) acc += Lights[i] * p.x;
  if (c.x > 0.5) acc *= 2; else acc.y = 1;
  o.col = c * acc + Lights[(int)uv.x] + sin(p.y);
  o.uv = mul(uv.xyy, Rot).xy * Scale;
  o.fog = w.z;
  return o;
}
)", Stage::Vertex);
    ASSERT_TRUE(r.ok) << r.error;
    std::printf("%s\n", r.text.c_str());
    auto* loader = test::ArbProgramLoader::Get();
    ASSERT_NE(loader, nullptr);
    auto l = loader->Load(r.text);
    EXPECT_TRUE(l.accepted) << l.errorPosition << " " << l.message;

    auto f = CompileFor(R"(uniform float4 reserve[0] : c0;
uniform float4 Tint : c2;
uniform float4 Amb;
uniform bool Flag;
sampler2D Diffuse;
samplerCUBE Env : TEXUNIT5;
struct PSIN { float4 col : COLOR0; float4 uv : TEXCOORD0; float fog : FOGC; };
float4 main(PSIN i) : COLOR
{
  float4 t = tex2D(Diffuse, i.uv.xy) * tex2Dproj(Diffuse, i.uv);
  clip(t.a - 0.5);
  float3 e = texCUBE(Env, i.uv.xyz).rgb;
  if (Flag) t.rgb += e;
  if (i.fog < 0) discard;
  return saturate(t * i.col * Tint + Amb + sin(i.fog));
}
)", Stage::Fragment);
    ASSERT_TRUE(f.ok) << f.error;
    std::printf("%s\n", f.text.c_str());
    l = loader->Load(f.text);
    EXPECT_TRUE(l.accepted) << l.errorPosition << " " << l.message;
}

}  // namespace
}  // namespace host::cg
