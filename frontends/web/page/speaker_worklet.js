// Plays the speaker's samples that the show sends, a little behind real time: it waits until
// about 60 ms are queued before it starts, and plays silence when the queue runs dry. The volume
// is applied here as the native player applies --volume: each sample times the gain, clamped.
// Messages: a Float32Array of samples; 'flush' (a new show starts); {gain}; 'levels' (answered
// with the peaks of the samples played and of what was sent out since the last 'levels').
class SpeakerPlayer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0;
    this.queued = 0;
    this.playing = false;
    this.gain = 0.5;
    this.measuring = false;  // peaks are kept only once someone has asked for them
    this.inPeak = 0;
    this.outPeak = 0;
    this.port.onmessage = (e) => {
      if (e.data === 'flush') {
        this.chunks = [];
        this.offset = 0;
        this.queued = 0;
        this.playing = false;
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
      this.chunks.push(e.data);
      this.queued += e.data.length;
      // More than half a second queued means the page fell behind: keep only the newest.
      while (this.queued > sampleRate / 2 && this.chunks.length > 1) {
        this.queued -= this.chunks[0].length - this.offset;
        this.chunks.shift();
        this.offset = 0;
      }
    };
  }

  measure(played, out, at) {
    for (let k = 0; k < played.length; ++k) {
      this.inPeak = Math.max(this.inPeak, Math.abs(played[k]));
      this.outPeak = Math.max(this.outPeak, Math.abs(out[at + k]));
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (!this.playing && this.queued >= sampleRate * 0.06) this.playing = true;
    let i = 0;
    while (this.playing && i < out.length && this.chunks.length > 0) {
      const chunk = this.chunks[0];
      const n = Math.min(out.length - i, chunk.length - this.offset);
      const g = this.gain;
      for (let k = 0; k < n; ++k) {
        const w = chunk[this.offset + k] * g;
        out[i + k] = w > 1 ? 1 : w < -1 ? -1 : w;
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
    if (i < out.length) {
      out.fill(0, i);
      if (this.chunks.length === 0) this.playing = false;
    }
    for (let c = 1; c < outputs[0].length; ++c) outputs[0][c].set(out);
    return true;
  }
}
registerProcessor('speaker-player', SpeakerPlayer);
