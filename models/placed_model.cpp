// The static model instances as the scene draws them: placed at their object, the toy train
// turned round its railroad with its steam at the chimney, the clock's hands at the time of
// day; then updated and drawn by the model manager.
#include <cmath>

#include "models/models.h"
#include "os/os.h"
#include "platform/platform.h"

float gTrainParameter = 0;

namespace {

// Half the cars' angle in radians per unit of the train parameter: 0.6 × 3.14 / 360 rounded
// to a float, the factor the cars' own turn is computed with, so the steam keeps up.
constexpr double kSteamHalfAnglePerStep = 0.005233333541287317;
// The train parameter after which the cars and the steam stand as at 0 again (the rotation
// by 2h repeats when h has grown by π). Wrapping there keeps the parameter small enough
// that a frame's step still moves it after days of running.
const float kTrainPeriod = float(3.14159265358979323846 / kSteamHalfAnglePerStep);

constexpr size_t kSteamNode = 3;  // "wagon01", which carries "emit locosteam"

void AnimateTrain(ModelInstance& instance, float dt) {
    const float angle = gTrainParameter * 0.6f;
    for (const char* car : {"loco", "wagon01", "wagon02"}) SetNodeAngleZ(instance, car, angle);
    ModelNode& node = instance.nodes[kSteamNode];
    if (!node.attachments.empty()) {
        SceneInstance& steam = node.attachments.front();
        const double h = double(gTrainParameter) * kSteamHalfAnglePerStep;
        const Quaternion q{0, 0, float(std::sin(h)), float(std::cos(h))};
        // The instance's own position, which the node would only copy at its first update.
        steam.currentPosition = instance.position + Rotate(q, steam.keyPosition0) + Vector3{0, 0, 7};
    }
    gTrainParameter = AdvanceTrainParameter(gTrainParameter, dt);
}

}  // namespace

float AdvanceTrainParameter(float parameter, float dt) {
    parameter += dt * 0.8f;
    if (parameter >= kTrainPeriod) parameter = std::fmod(parameter, kTrainPeriod);
    return parameter;
}

ClockHands ClockHandAngles(const os::SystemTime& time) {
    const int hour12 = time.hour > 12 ? time.hour - 12 : time.hour;
    const float hours = float(hour12) + float(time.minute) / 60.0f;
    return {-6.0f * float(time.minute), -30.0f * hours, -6.0f * float(time.second)};
}

void AnimatePlacedModel(const std::string& objectName, ModelInstance& instance, float dt) {
    if (objectName == "instance railroad") {
        // A railroad without the nodes of the cars is drawn as it stands.
        if (instance.nodes.size() > kSteamNode) AnimateTrain(instance, dt);
    } else if (objectName == "instance Clock") {
        const ClockHands hands = ClockHandAngles(os::ReadLocalTime());
        SetNodeAngleY(instance, "Arrow01", hands.minute);
        SetNodeAngleY(instance, "Arrow02", hands.hour);
        SetNodeAngleY(instance, "Arrow03", hands.second);
    }
}

void DrawPlacedModel(SceneObject& object) {
    ModelInstance* instance = object.modelInstance.get();
    if (!instance) return;
    instance->position = object.position;
    const float dt = gRenderer.clock.dt;
    AnimatePlacedModel(object.name, *instance, dt);
    UpdateModelInstance(*instance, dt);
    DrawModelInstance(*instance);
}

namespace {

void DestroyInstance(ModelInstance* instance) { delete instance; }

}  // namespace

ModelInstancePtr BuildPlacedModelInstance(std::string_view modelName, Quaternion rotation, Vector3* size) {
    ModelInstancePtr instance(new ModelInstance, HookDeleter<ModelInstance>{DestroyInstance});
    GetModelInstance(*instance, modelName);
    instance->rotation = rotation;
    if (size) *size = instance->size;
    return instance;
}
