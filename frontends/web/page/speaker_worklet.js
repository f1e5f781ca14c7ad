// Plays the speaker's samples that the show sends, a little behind real time: it waits until
// about 60 ms are queued before it starts, and plays silence when the queue runs dry. The volume
// is applied here as the native player applies --volume: each sample times the gain, clamped.
// Where the sound stops (held, or the queue ran dry) it fades out in 1.5 ms, and where it starts
// again it fades in from the last sample played, as the native player does, so neither clicks.
// Messages: a Float32Array of samples; 'flush' (a new show starts); {gain}; {held} (the player
// stands: silence, with the queue kept for when it goes on); 'levels' (answered with the peaks of
// the samples played and of what was sent out since the last 'levels').
class SpeakerPlayer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0;
    this.queued = 0;
    this.playing = false;
    this.held = false;
    this.gain = 0.5;
    this.fade = Math.round(sampleRate * 0.0015);
    this.last = 0;  // the last sample sent out
    this.broken = false;  // what plays next does not continue what played last
    this.measuring = false;  // peaks are kept only once someone has asked for them
    this.inPeak = 0;
    this.outPeak = 0;
    this.port.onmessage = (e) => {
      if (e.data === 'flush') {
        this.chunks = [];
        this.offset = 0;
        this.queued = 0;
        this.playing = false;
        this.broken = true;
        return;
      }
      if (e.data === 'levels') {
        this.measuring = true;
        this.port.postMessage({inPeak: this.inPeak, outPeak: this.outPeak});
        this.inPeak = 0;
        this.outPeak = 0;
        return;
      }
      if (typeof e.data.gain === 'number') {
        this.gain = e.data.gain;
        return;
      }
      if (typeof e.data.held === 'boolean') {
        this.held = e.data.held;
        return;
      }
      this.chunks.push(e.data);
      this.queued += e.data.length;
      // More than half a second queued means the page fell behind: keep only the newest.
      while (this.queued > sampleRate / 2 && this.chunks.length > 1) {
        this.queued -= this.chunks[0].length - this.offset;
        this.chunks.shift();
        this.offset = 0;
        this.broken = true;
      }
    };
  }

  measure(played, out, at) {
    for (let k = 0; k < played.length; ++k) {
      this.inPeak = Math.max(this.inPeak, Math.abs(played[k]));
      this.outPeak = Math.max(this.outPeak, Math.abs(out[at + k]));
    }
  }

  // How much of the last sample stays in output sample i after a break.
  oldWeight(i) { return Math.max(0, 1 - (i + 1) / this.fade); }

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (!this.playing && this.queued >= sampleRate * 0.06) this.playing = true;
    let i = 0;
    while (this.playing && !this.held && i < out.length && this.chunks.length > 0) {
      const chunk = this.chunks[0];
      const n = Math.min(out.length - i, chunk.length - this.offset);
      const g = this.gain;
      for (let k = 0; k < n; ++k) {
        const w = chunk[this.offset + k] * g;
        out[i + k] = w > 1 ? 1 : w < -1 ? -1 : w;
      }
      if (this.broken) {
        for (let k = 0; k < Math.min(n, this.fade); ++k)
          out[i + k] = this.last * this.oldWeight(k) + out[i + k] * (1 - this.oldWeight(k));
        this.broken = false;
      }
      if (this.measuring) this.measure(chunk.subarray(this.offset, this.offset + n), out, i);
      i += n;
      this.offset += n;
      this.queued -= n;
      if (this.offset === chunk.length) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    if (i > 0) this.last = out[i - 1];
    if (i < out.length) {
      for (let k = i; k < out.length; ++k) out[k] = this.last * this.oldWeight(k - i);
      this.last = 0;
      this.broken = true;
      if (this.chunks.length === 0) this.playing = false;
    }
    for (let c = 1; c < outputs[0].length; ++c) outputs[0][c].set(out);
    return true;
  }
}
registerProcessor('speaker-player', SpeakerPlayer);
